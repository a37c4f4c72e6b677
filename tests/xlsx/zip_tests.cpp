// The ZIP layer: finding the end record, data descriptors, the scan of an
// archive without directory, stored and deflated entries, and the refusals.
#include "tests/xlsx/zip_builder.h"
#include "xls/XLSZipArchive.h"
#include "xls/XLSSharedStrings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

std::string ReadEntry(const std::string& archive, const std::string& name) {
    TXLSZipArchive zip;
    zip.Open(ZipBytes(archive));
    auto stream = zip.OpenEntry(name);
    return XLSZipReadAll(*stream);
}

std::string Failure(const std::string& archive, const std::string& name) {
    try {
        ReadEntry(archive, name);
    } catch (const EXLSError& e) {
        return e.what();
    }
    return "no failure";
}

// An archive of at least minSize bytes with the given comment; its one text
// entry has the central name "central.txt" and the local name "local.txt", so
// that a read through the directory and a read by the local header scan can
// be told apart.
std::string PaddedArchive(std::size_t commentSize, std::size_t minSize) {
    TZipTestWriter zip;
    zip.Add({.Name = "local.txt", .Data = "hello", .CentralName = "central.txt"});
    const std::size_t fixed = zip.Finish(std::string(commentSize, 'c')).size() + 30 + 3;
    zip.Add({.Name = "pad", .Data = std::string(minSize > fixed ? minSize - fixed : 0, 'x'), .Method = 0});
    return zip.Finish(std::string(commentSize, 'c'));
}

TEST(XlsxZip, EndRecordIsFoundInItsThreeWindowsElseTheLocalHeadersAreScanned) {
    struct TCase {
        std::size_t Comment, MinSize;
        bool ThroughDirectory;
    } cases[] = {
        {0, 0, true},         // right at the end
        {300, 1024, true},    // second window
        {2000, 65536, true},  // third window
        {2000, 40000, false}, // too short for the third window: scanned
        {70000, 0, false},    // beyond every window: scanned
    };
    for (const TCase& c : cases) {
        const std::string archive = PaddedArchive(c.Comment, c.MinSize);
        ASSERT_GE(archive.size(), c.MinSize);
        TXLSZipArchive zip;
        zip.Open(ZipBytes(archive));
        EXPECT_EQ(zip.Find("central.txt") >= 0, c.ThroughDirectory) << c.Comment << " " << c.MinSize;
        EXPECT_EQ(ReadEntry(archive, c.ThroughDirectory ? "central.txt" : "local.txt"), "hello");
    }
}

TEST(XlsxZip, DataDescriptorsAreReadWithAndWithoutCentralDirectory) {
    TZipTestWriter zip;
    const std::string big(100000, 'q');
    zip.Add({.Name = "deflated.xml", .Data = "<a>deflated</a>", .Descriptor = true});
    zip.Add({.Name = "stored.xml", .Data = "stored bytes", .Method = 0, .Descriptor = true});
    zip.Add({.Name = "big.xml", .Data = big, .Descriptor = true});
    zip.Add({.Name = "last.xml", .Data = "last"});
    for (const std::string& archive : {zip.Finish(), zip.LocalPart()}) {
        EXPECT_EQ(ReadEntry(archive, "deflated.xml"), "<a>deflated</a>");
        EXPECT_EQ(ReadEntry(archive, "stored.xml"), "stored bytes");
        EXPECT_EQ(ReadEntry(archive, "big.xml"), big);
        EXPECT_EQ(ReadEntry(archive, "last.xml"), "last");
    }
}

TEST(XlsxZip, NamesAreFoundIgnoringCaseAndStoredEntriesReadByteForByte) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    TZipTestWriter zip;
    zip.Add({.Name = "XL/Workbook.xml", .Data = binary, .Method = 0});
    const std::string archive = zip.Finish();
    EXPECT_EQ(ReadEntry(archive, "xl/workbook.xml"), binary);
    TXLSZipArchive opened;
    opened.Open(ZipBytes(archive));
    EXPECT_EQ(opened.Count(), 1);
    EXPECT_EQ(opened.Find("xl/other.xml"), -1);
}

TEST(XlsxZip, DamagedArchivesAndEntriesFailWithTheirMessage) {
    const auto one = [](TZipTestEntry entry) {
        TZipTestWriter zip;
        zip.Add(entry);
        return zip.Finish();
    };
    std::string badLocal = one({.Name = "a.xml", .Data = "abc"});
    badLocal[0] = 'X';
    struct TCase {
        std::string Archive, Entry, Message;
    } cases[] = {
        {one({.Name = "a.xml", .Data = "abc", .Method = 12}), "a.xml", "ZIP file is not open"},
        {one({.Name = "a.xml", .Data = "abc"}), "nope.xml", "Can not find file nope.xml in ZIP"},
        {[&] {
             TZipTestWriter zip;
             zip.Add({.Name = "a.xml", .Data = "abc"});
             return zip.Finish({}, 3);
         }(),
         "a.xml", "File is not a valid ZIP file"},
        {badLocal, "a.xml", "Unknown zip file"},
        {one({.Name = "a.xml", .Data = "\xff\xff\xff\xff", .DeclaredSize = 10, .Precompressed = true}), "a.xml",
         "ZLib decompress error"},
        {one({.Name = "a.xml", .Data = "abcdef", .DeclaredSize = 3}), "a.xml",
         "ZIP entry a.xml inflates beyond its declared size"},
        {one({.Name = "a.xml", .Data = "abc", .DeclaredSize = 30}), "a.xml",
         "ZIP entry a.xml ends before its declared size"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Failure(c.Archive, c.Entry), c.Message);
}

TEST(XlsxZip, ZipBombIsRefusedBeforeInflating) {
    TZipTestWriter zip;
    zip.Add({.Name = "bomb.xml", .Data = std::string(64u << 20, '\0')});
    const std::string archive = zip.Finish();
    ASSERT_LT(archive.size(), 200000u);
    EXPECT_THAT(Failure(archive, "bomb.xml"), HasSubstr("declares 67108864 bytes from"));
    EXPECT_THAT(Failure(archive, "bomb.xml"), HasSubstr("refused as a zip bomb"));
}

TEST(XlsxZip, OverlappingEntriesAndRepeatedReadsBeyondTheArchivesProportionAreRefused) {
    TZipTestWriter zip;
    zip.Add({.Name = "a.xml", .Data = "first"});
    zip.Add({.Name = "b.xml", .Data = "second"});
    std::string overlapping = zip.Finish();
    const std::size_t second = overlapping.find("PK\1\2", overlapping.find("PK\1\2") + 1);
    overlapping.replace(second + 42, 4, std::string(4, '\0')); // b.xml's local header is a.xml's
    EXPECT_EQ(Failure(overlapping, "a.xml"), "File is not a valid ZIP file");

    TZipTestWriter zeros;
    zeros.Add({.Name = "zeros.xml", .Data = std::string(4u << 20, '\0')});
    const std::string archive = zeros.Finish();
    TXLSZipArchive opened;
    opened.Open(ZipBytes(archive));
    EXPECT_EQ(XLSZipReadAll(*opened.OpenEntry("zeros.xml")).size(), 4u << 20);
    auto again = opened.OpenEntry("zeros.xml");
    EXPECT_THROW(
        try { XLSZipReadAll(*again); } catch (const EXLSError& e) {
            EXPECT_STREQ(e.what(), "ZIP parts read out of proportion to the archive: refused as a zip bomb");
            throw;
        },
        EXLSError);
}

}  // namespace
