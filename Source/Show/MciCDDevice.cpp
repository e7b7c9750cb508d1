// The CD device over MCI's "cdaudio" driver.
#include <windows.h>
#include <mmsystem.h>

#include "Platform/SystemLibrary.h"
#include "Platform/SysUtils.h"
#include "Show/CDDevice.h"

namespace {

// winmm (and the sound libraries it brings) is loaded when a CD device is first opened.
#define GLIMMORA_WINMM_CALLS(X) \
    X(mciGetErrorStringW)        \
    X(mciSendCommandW)

// WinmmCalls reports a missing library or call as ESystemLibraryError, which Mci turns into
// ECDError.
GLIMMORA_SYSTEM_LIBRARY(TWinmmCalls, WinmmCalls, L"winmm.dll", GLIMMORA_WINMM_CALLS)

// A system without winmm has no CD device to offer: the player shows that as it shows a missing
// drive.
const TWinmmCalls& Mci() {
    // Callers then handle one exception type for every CD failure.
    try {
        return WinmmCalls();
    } catch (const ESystemLibraryError& e) {
        throw ECDError(e.Message());
    }
}

// A device id of 0 means closed. Every command and status query goes through Command, which
// refuses a closed device.
class TMciCDDevice : public ICDDevice {
public:
    ~TMciCDDevice() override { Close(); }

    void Open(const std::string& drive) override {
        // Opening again first closes the device held, so an instance holds at most one.
        Close();
        MCI_OPEN_PARMSW p{};
        p.lpstrDeviceType = L"cdaudio";
        DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE | MCI_WAIT;
        const std::wstring element = Utf8ToWide(drive);
        // With no drive given, the default cdaudio device opens and no element is named.
        if (!drive.empty()) {
            p.lpstrElementName = element.c_str();
            flags |= MCI_OPEN_ELEMENT;
        }
        Check(Mci().mciSendCommandW(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&p)));
        // The id is kept before the next call so that Close can release the device if that call
        // fails.
        id_ = p.wDeviceID;
        MCI_SET_PARMS s{};
        s.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
        // Milliseconds make every length and position below a count of milliseconds.
        const MCIERROR e = Mci().mciSendCommandW(id_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&s));
        if (e) {
            // Closed before throwing, so a failed open leaves the device closed.
            Close();
            Check(e);
        }
    }

    void Close() override {
        // The close result is ignored and the id is cleared either way.
        if (!id_) return;
        MCI_GENERIC_PARMS g{};
        Mci().mciSendCommandW(id_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
        id_ = 0;
    }

    bool IsOpen() const override { return id_ != 0; }

    TCDMode Mode() override {
        // A closed device answers NotReady instead of throwing as the other queries do.
        if (!id_) return TCDMode::NotReady;
        switch (Status(MCI_STATUS_MODE)) {
            case MCI_MODE_NOT_READY: return TCDMode::NotReady;
            case MCI_MODE_STOP: return TCDMode::Stopped;
            case MCI_MODE_PLAY: return TCDMode::Playing;
            case MCI_MODE_RECORD: return TCDMode::Recording;
            case MCI_MODE_SEEK: return TCDMode::Seeking;
            case MCI_MODE_PAUSE: return TCDMode::Paused;
            case MCI_MODE_OPEN: return TCDMode::Open;
            default: return TCDMode::Other;
        }
    }

    bool MediaPresent() override { return Status(MCI_STATUS_MEDIA_PRESENT) != 0; }
    int TrackCount() override { return static_cast<int>(Status(MCI_STATUS_NUMBER_OF_TRACKS)); }
    bool AudioTrack(int track) override { return Status(MCI_CDA_STATUS_TYPE_TRACK, track) == MCI_CDA_TRACK_AUDIO; }
    int Length() override { return static_cast<int>(Status(MCI_STATUS_LENGTH)); }
    int TrackStart(int track) override { return static_cast<int>(Status(MCI_STATUS_POSITION, track)); }
    int TrackLength(int track) override { return static_cast<int>(Status(MCI_STATUS_LENGTH, track)); }
    int Position() override { return static_cast<int>(Status(MCI_STATUS_POSITION)); }

    void SetPosition(int ms) override {
        MCI_SEEK_PARMS p{};
        // A negative time seeks to the start.
        p.dwTo = static_cast<DWORD>(ms < 0 ? 0 : ms);
        Command(MCI_SEEK, MCI_TO | MCI_WAIT, &p);
    }
    void Play() override {
        MCI_PLAY_PARMS p{};
        // Without MCI_WAIT, the call returns while the disc goes on playing.
        Command(MCI_PLAY, 0, &p);
    }
    void Pause() override {
        MCI_GENERIC_PARMS p{};
        Command(MCI_PAUSE, MCI_WAIT, &p);
    }
    void Stop() override {
        MCI_GENERIC_PARMS p{};
        Command(MCI_STOP, MCI_WAIT, &p);
    }
    void Eject() override {
        MCI_SET_PARMS p{};
        Command(MCI_SET, MCI_SET_DOOR_OPEN | MCI_WAIT, &p);
    }
    void CloseDoor(uintptr_t notifyWindow) override {
        MCI_SET_PARMS p{};
        p.dwCallback = notifyWindow;
        // MCI_NOTIFY returns at once, and MCI tells the given window when the door has closed.
        Command(MCI_SET, MCI_SET_DOOR_CLOSED | MCI_NOTIFY, &p);
    }

private:
    static void Check(MCIERROR e) {
        if (!e) return;
        wchar_t text[256] = L"";
        // With no text for the code, the message is the number, as in "MCI error 263".
        if (!Mci().mciGetErrorStringW(e, text, 256)) wsprintfW(text, L"MCI error %u", static_cast<unsigned>(e));
        throw ECDError(WideToUtf8(text));
    }
    template <class P>
    void Command(UINT message, DWORD flags, P* parms) {
        if (!id_) throw ECDError("The CD device is not open.");
        Check(Mci().mciSendCommandW(id_, message, flags, reinterpret_cast<DWORD_PTR>(parms)));
    }
    // A track above 0 asks about that track, and 0 or below about the whole disc.
    DWORD_PTR Status(DWORD item, int track = 0) {
        MCI_STATUS_PARMS p{};
        p.dwItem = item;
        DWORD flags = MCI_STATUS_ITEM | MCI_WAIT;
        if (track > 0) {
            p.dwTrack = static_cast<DWORD>(track);
            flags |= MCI_TRACK;
        }
        Command(MCI_STATUS, flags, &p);
        return p.dwReturn;
    }

    MCIDEVICEID id_ = 0;
};

}  // namespace

std::unique_ptr<ICDDevice> MakeMciCDDevice() { return std::make_unique<TMciCDDevice>(); }

namespace {
// A function-local static holds the maker, which is empty until one is set.
TCDDeviceMaker& Maker() {
    static TCDDeviceMaker maker;
    return maker;
}
}  // namespace

// An installed maker takes precedence, and the MCI device is made otherwise.
std::unique_ptr<ICDDevice> MakeCDDevice() { return Maker() ? Maker()() : MakeMciCDDevice(); }

TCDDeviceMaker SetCDDeviceMaker(TCDDeviceMaker maker) {
    // The previous maker is handed back so that a caller can put it back later.
    TCDDeviceMaker before = std::move(Maker());
    Maker() = std::move(maker);
    return before;
}
