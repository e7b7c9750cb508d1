// The metadata record attached to an image item: keywords, texts, the image's dimensions and a
// small thumbnail, keyed by the CRC-32 and size of the file's bytes. The file-system layer calls
// the first three operations; the rest have neutral defaults so that a record made only for the
// layer (a test double) need not spell them out. TKVMeta (Engine/KVMeta.h) implements them all.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "FileSys/RefCount.h"
#include "Platform/Classes.h"

class TStream;
class IFSItem;

// Why a record changed: 0 a new thumbnail, 1 new information; other values are the record's own.
using TKVMetaListener = TDelegate<void(uint8_t reason)>;

enum : uint8_t { kmcThumbnail = 0, kmcInfo = 1 };

// 256 keywords: keyword i is bit i mod 8 of byte i div 8.
using TKeywordSet = std::array<uint8_t, 32>;

class IKVMeta : public IRefCounted {
public:
    virtual void AddChangeListener(TKVMetaListener listener) = 0;
    virtual void RemoveChangeListener(TKVMetaListener listener) = 0;
    // The record for the file's new content: this record when the content is unchanged.
    virtual TRef<IKVMeta> Rekey(TStream& content) = 0;

    // The in-memory thumbnail is held while the lock count is above 0.
    virtual void LockThumbnail() {}
    virtual void UnlockThumbnail() {}
    // Forgets the thumbnail and its size in memory, so that it is made again.
    virtual void FreeThumbnail() {}
    // Makes the thumbnail from the whole file's bytes in a box, isFit or isFill; counts as a lock.
    // `item` names the file: its extension picks the decoder.
    virtual void CreateThumbnail(IFSItem* /*item*/, const uint8_t* /*bytes*/, size_t /*size*/, int /*boxWidth*/,
                                 int /*boxHeight*/, uint8_t /*style*/) {}
    // Stretches the thumbnail into the inclusive rectangle; false when there is none in memory.
    virtual bool DrawThumbnail(HDC /*dc*/, const RECT& /*rect*/) { return false; }
    // Texts are UTF-8; each must be shorter than 260 characters of the system code page.
    virtual void SetInfo(const TKeywordSet& /*keywords*/, const std::string& /*description*/,
                         const std::string& /*collection*/, const std::string& /*collectionName*/) {}
    virtual bool HasThumbnail() { return false; }
    virtual bool ThumbnailFailed() { return false; }
    virtual TKeywordSet GetKeywords() { return {}; }
    virtual std::string GetDescription() { return {}; }
    virtual std::string GetCollection() { return {}; }
    virtual std::string GetCollectionName() { return {}; }
    virtual int32_t GetImageWidth() { return 0; }
    virtual int32_t GetImageHeight() { return 0; }
    virtual int32_t GetBitCount() { return 0; }
    virtual int32_t GetPageCount() { return 1; }
    virtual int32_t GetThumbnailWidth() { return 0; }
    virtual int32_t GetThumbnailHeight() { return 0; }
    virtual int32_t GetSize() { return 0; }
    virtual uint32_t GetKey() { return 0; }
    // Creation has not failed, no thumbnail is in memory and the cache file holds none of the
    // size that fits the box (one on disk is read by whoever locks it).
    virtual bool NeedsThumbnail(int /*boxWidth*/, int /*boxHeight*/) { return false; }
    // Hands change events that were raised on a loader thread to the listeners; called on the
    // user-interface thread, which is where listeners (items, list views) expect them.
    virtual void DeliverPendingChanges() {}
};
