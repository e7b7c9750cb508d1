// The CD-audio device the CD player drives: the MCI "cdaudio" device in the program, a scripted
// fake in the tests. Times are milliseconds from the start of the disc; tracks count from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

enum class TCDMode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open, Other };

// A failed device command, with the device's own text.
class ECDError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ICDDevice {
public:
    virtual ~ICDDevice() = default;
    // Opens the device of a drive ("D:"; empty: the system's default CD device), shareable, with
    // milliseconds as its time format. Raises ECDError.
    virtual void Open(const std::string& drive) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // NotReady while not open. The rest raise ECDError when the device fails or is not open.
    virtual TCDMode Mode() = 0;
    virtual bool MediaPresent() = 0;
    virtual int TrackCount() = 0;
    virtual bool AudioTrack(int track) = 0;
    virtual int Length() = 0;
    virtual int TrackStart(int track) = 0;
    virtual int TrackLength(int track) = 0;
    virtual int Position() = 0;
    virtual void SetPosition(int ms) = 0;
    // Plays from the current position (also after a pause).
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Eject() = 0;
    // Closes the door; the window (an HWND) hears of the end through MM_MCINOTIFY.
    virtual void CloseDoor(uintptr_t notifyWindow) = 0;
};

// The MCI "cdaudio" device.
std::unique_ptr<ICDDevice> MakeMciCDDevice();
// The device the program's CD player uses: the MCI device unless a test installed a maker.
using TCDDeviceMaker = std::function<std::unique_ptr<ICDDevice>()>;
std::unique_ptr<ICDDevice> MakeCDDevice();
// Installs a maker (empty: the MCI device again); returns the one before.
TCDDeviceMaker SetCDDeviceMaker(TCDDeviceMaker maker);
