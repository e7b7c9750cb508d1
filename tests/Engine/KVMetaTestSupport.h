// Helpers of the metadata and cache tests: a private program folder with its own cache manager,
// hand-made bitmaps and image files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/KVMetaFile.h"
#include "Engine/MetaManager.h"

// A fresh program folder under the temporary folder, unique to the test process, removed at the
// end; the cache manager over it is the shared instance while the fixture lives.
class CacheFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void StartManager();

    std::string programFolder;  // ends with a backslash
    std::string DataFolder() const { return programFolder + "Data\\"; }
    std::unique_ptr<TMetaManager> manager;
};

// A packed 24-bit bottom-up bitmap whose pixel (x, y) (y counted in memory rows) is given by
// `pixel` as blue, green, red.
std::vector<uint8_t> MakeDib24(int width, int height, uint32_t (*pixel)(int x, int y));
// The same bitmap as a .bmp file.
std::vector<uint8_t> MakeBmpFile(int width, int height, uint32_t (*pixel)(int x, int y));
uint32_t Gradient(int x, int y);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool PathExists(const std::string& path);
// A cache header with the given fields; the rest zero.
TKVMetaHeader MakeHeader(uint8_t keyword0, const std::string& description, int32_t width, int32_t height,
                         int32_t thumbWidth, int32_t thumbHeight);
std::vector<uint8_t> Concat(const TKVMetaHeader& header, const std::vector<uint8_t>& tail);
