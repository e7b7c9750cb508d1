// The sector editor's view of a container file: one raw sector, or one chain's bytes followed
// from a sector, and the records of a folder's stream; edits go back to the same places. Every
// chain is checked as it is followed, and a break ends it with a reason instead of failing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileSys/CompoundFormat.h"
#include "FileSys/CompoundHostFile.h"

namespace CompoundEditCore {

// The raw bytes of sector `id` (header included); fewer at the end of the file.
std::vector<uint8_t> LoadSector(ICompoundHostFile& file, uint32_t id);

// The used bytes of the chain from `first`. A sector out of sequence, with a bad used count,
// short of full inside the chain, or a next pointing off the file ends the chain: the bytes
// before it are kept and `problem` says what was wrong (empty for a sound chain). Bytes in use
// that the file's end cut off end it too, after the bytes that are there.
std::vector<uint8_t> LoadChain(ICompoundHostFile& file, uint32_t first, std::string& problem);

// The records a folder stream of `size` bytes holds: none below 4 bytes.
uint32_t EntryCount(size_t size);
// Record `index` of a folder stream; the name is read up to its NUL or 260 bytes at most.
TCompoundEntry EntryAt(const std::vector<uint8_t>& stream, uint32_t index);
// Field edits of record `index`; a name over 260 bytes raises ECompoundError (InvalidName).
void SetEntrySize(std::vector<uint8_t>& stream, uint32_t index, uint32_t size);
void SetEntryFirstSector(std::vector<uint8_t>& stream, uint32_t index, uint32_t sector);
void SetEntryName(std::vector<uint8_t>& stream, uint32_t index, const std::string& name);

// Saves check first that the file still holds `asLoaded` where the bytes go (what the view was
// loaded from, or saved last): an edit of bytes that changed meanwhile would write a stale view
// over them. When they differ nothing is written and ECompoundError (General) is raised.
// Writes the raw bytes back at sector `id`.
void SaveSector(ICompoundHostFile& file, uint32_t id, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& asLoaded);
// Writes the bytes into the data areas of the chain from `first`, sector by sector, with the
// same checks as LoadChain; sector headers are left as they are.
void SaveChain(ICompoundHostFile& file, uint32_t first, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& asLoaded);

// One row of the byte dump: the offset, 16 bytes in hex, the same as characters (32 to 127,
// "." otherwise).
std::string DumpRow(const std::vector<uint8_t>& bytes, size_t row);

}  // namespace CompoundEditCore
