// File-version stamps: the build's own stamped files, hand-made ELF files of each class and
// byte order, damaged and foreign files, and the lookup of installed files by system name.
#include "korvane/platform/file_version.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace korvane::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Read from the environment at each call, so the files land under whatever root is set at that
// moment.
std::filesystem::path Root() { return std::getenv("KORVANE_ROOT"); }

// Replaces an existing file and returns its path, so that a call can stand directly as the
// argument of the reader under test.
std::filesystem::path WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file;
}

// A file that cannot be opened gives an empty vector, not an error; callers that need the content
// check for that.
Bytes ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A minimal ELF file whose only content is one note area, listed by a PT_NOTE program
// header, a SHT_NOTE section header or both.
class ElfBuilder {
 public:
  // `wide` selects the 64-bit layout; `bigEndian` applies to the header fields and to the note
  // fields alike.
  ElfBuilder(bool wide, bool bigEndian) : wide_(wide), bigEndian_(bigEndian) {}

  // The note's descriptor size field says descSize; at most the text and its zero follow.
  ElfBuilder& Note(std::string_view owner, std::uint32_t type, std::string_view desc,
                   std::uint32_t descSize) {
    // The owner's size counts its terminating zero, so "Korvane" is written as 8.
    Put(notes_, static_cast<std::uint32_t>(owner.size() + 1), 4);
    Put(notes_, descSize, 4);
    Put(notes_, type, 4);
    Append(notes_, owner, owner.size() + 1);
    Append(notes_, desc, std::min<std::size_t>(descSize, desc.size() + 1));
    return *this;
  }
  ElfBuilder& Stamp(std::string_view version) {
    return Note("Korvane", 1, version, static_cast<std::uint32_t>(version.size() + 1));
  }

  // Lays out the ELF header, one program header, one section header and then the notes. The notes
  // start at 52 + 32 + 40 = 124 in a 32-bit file and at 64 + 56 + 64 = 184 in a 64-bit one. Both
  // table entries are filled in either way; the flags only decide whether the ELF header gives
  // their offset and a count of one, so a reader must go by the header.
  Bytes Build(bool programHeader, bool sectionHeader) const {
    const std::size_t headerSize = wide_ ? 64 : 52;
    const std::size_t phSize = wide_ ? 56 : 32;
    const std::size_t shSize = wide_ ? 64 : 40;
    const std::size_t phAt = headerSize, shAt = phAt + phSize, notesAt = shAt + shSize;
    Bytes elf = {0x7f,
                 'E',
                 'L',
                 'F',
                 static_cast<std::uint8_t>(wide_ ? 2 : 1),
                 static_cast<std::uint8_t>(bigEndian_ ? 2 : 1),
                 1};
    elf.resize(headerSize);
    At(elf, 16, 2, 3);  // shared object
    // The offsets of the two tables are address-sized, so from here on the field positions differ
    // between the classes.
    At(elf, wide_ ? 32 : 28, wide_ ? 8 : 4, programHeader ? phAt : 0);
    At(elf, wide_ ? 40 : 32, wide_ ? 8 : 4, sectionHeader ? shAt : 0);
    At(elf, wide_ ? 54 : 42, 2, phSize);
    At(elf, wide_ ? 56 : 44, 2, programHeader ? 1 : 0);
    At(elf, wide_ ? 58 : 46, 2, shSize);
    At(elf, wide_ ? 60 : 48, 2, sectionHeader ? 1 : 0);
    elf.resize(notesAt);
    At(elf, phAt, 4, 4);  // PT_NOTE
    // File offset, size and alignment of the note area; the 64-bit entry has its flags ahead of
    // these, which moves them by more than the wider fields alone would.
    At(elf, phAt + (wide_ ? 8 : 4), wide_ ? 8 : 4, notesAt);
    At(elf, phAt + (wide_ ? 32 : 16), wide_ ? 8 : 4, notes_.size());
    At(elf, phAt + (wide_ ? 48 : 28), wide_ ? 8 : 4, 4);
    At(elf, shAt + 4, 4, 7);  // SHT_NOTE
    At(elf, shAt + (wide_ ? 24 : 16), wide_ ? 8 : 4, notesAt);
    At(elf, shAt + (wide_ ? 32 : 20), wide_ ? 8 : 4, notes_.size());
    At(elf, shAt + (wide_ ? 48 : 32), wide_ ? 8 : 4, 4);
    elf.insert(elf.end(), notes_.begin(), notes_.end());
    return elf;
  }

 private:
  void At(Bytes& bytes, std::size_t offset, std::size_t width, std::uint64_t value) const {
    for (std::size_t i = 0; i < width; ++i) {
      // Big-endian puts the highest byte first: for a width of 4 the shifts run 24, 16, 8, 0, and
      // for little-endian 0, 8, 16, 24.
      const std::size_t shift = 8 * (bigEndian_ ? width - 1 - i : i);
      bytes[offset + i] = static_cast<std::uint8_t>(value >> shift);
    }
  }
  void Put(Bytes& bytes, std::uint64_t value, std::size_t width) const {
    bytes.resize(bytes.size() + width);
    // Writes into the space just added, so the byte order is handled in At alone.
    At(bytes, bytes.size() - width, width, value);
  }
  static void Append(Bytes& bytes, std::string_view text, std::size_t size) {
    // Owner and descriptor are each padded with zeros to a multiple of four, as the note format
    // requires: 7 bytes take 8, and 8 stay 8. The size fields keep the unpadded length.
    const std::size_t padded = (size + 3) / 4 * 4;
    for (std::size_t i = 0; i < padded; ++i) {
      bytes.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
  }

  bool wide_;
  bool bigEndian_;
  Bytes notes_;
};

TEST(FileVersionStamp, TheBuildStampsWhatTheTargetAsks) {
  EXPECT_EQ(ReadFileVersionStamp(KORVANE_STAMPED_FIXTURE), "3.2.9.679");
  EXPECT_EQ(ReadFileVersionStamp(KORVANE_STRIPPED_FIXTURE), "3.2.9.679");
  EXPECT_EQ(ReadFileVersionStamp("/proc/self/exe"), "") << "this test program has no stamp";
}

TEST(FileVersionStamp, EveryClassAndByteOrderAndEitherHeaderTable) {
  for (const bool wide : {false, true}) {
    for (const bool bigEndian : {false, true}) {
      ElfBuilder builder(wide, bigEndian);
      // A foreign note comes first, so the reader has to step over it, padding included, to reach
      // the stamp.
      builder.Note("GNU", 3, "build-id", 8).Stamp("1.2.0.7");
      const auto both = builder.Build(true, true);
      const auto segmentsOnly = builder.Build(true, false);
      const auto sectionsOnly = builder.Build(false, true);
      const std::string what = std::string(wide ? "64" : "32") + (bigEndian ? " BE" : " LE");
      EXPECT_EQ(ReadFileVersionStamp(WriteFile(Root() / "both", both)), "1.2.0.7") << what;
      EXPECT_EQ(ReadFileVersionStamp(WriteFile(Root() / "ph", segmentsOnly)), "1.2.0.7") << what;
      EXPECT_EQ(ReadFileVersionStamp(WriteFile(Root() / "sh", sectionsOnly)), "1.2.0.7") << what;
    }
  }
}

TEST(FileVersionStamp, DamagedForeignAndMissingFilesGiveNothing) {
  const Bytes stamped = ReadFile(KORVANE_STAMPED_FIXTURE);
  ASSERT_FALSE(stamped.empty());
  // Builds a 64-bit little-endian file with a single note that differs from a good stamp in one
  // respect: text, claimed size, owner or type.
  auto without = [](std::string_view version, std::uint32_t descSize,
                    std::string_view owner = "Korvane", std::uint32_t type = 1) {
    return ElfBuilder(true, false).Note(owner, type, version, descSize).Build(true, true);
  };
  // The stamp must be printable, terminated text of limited length. 64 digits with their zero make
  // 65 bytes and are refused, and the 40-byte cut ends inside the ELF header, which takes at least
  // 52.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"cut header", Bytes(stamped.begin(), stamped.begin() + 40)},
      {"note cut off",
       [] {
         Bytes elf = ElfBuilder(false, true).Stamp("1.2").Build(true, true);
         // The descriptor "1.2" with its zero is exactly four bytes, so this removes all of it
         // while the headers still describe the full area.
         elf.resize(elf.size() - 4);
         return elf;
       }()},
      {"no terminating zero", without("1.2.3.4", 7)},
      {"descriptor past the end", without("1.2", 4000)},
      {"control character", without("1.\n2", 5)},
      {"too long", without(std::string(64, '9'), 65)},
      {"other owner", without("1.2", 4, "Korvan")},
      {"other type", without("1.2", 4, "Korvane", 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFileVersionStamp(WriteFile(Root() / "damaged", c.bytes)), "") << c.name;
  }
  EXPECT_EQ(ReadFileVersionStamp(Root() / "missing"), "");
  EXPECT_EQ(ReadFileVersionStamp(Root()), "") << "a directory";
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so
  // a reader that did not guard against it would hang the test.
  ASSERT_EQ(::mkfifo((Root() / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadFileVersionStamp(Root() / "fifo"), "") << "a pipe is never waited on";
}

TEST(InstalledFiles, SystemNamesFindTheirFilesWhateverTheLetterCase) {
  const auto bin = Root() / "bin", lib = Root() / "lib";
  // The doubled colon leaves an empty entry in the list, which must not disturb the search of the
  // second directory.
  setenv("KORVANE_INSTALL_DIRS", (bin.string() + "::" + lib.string()).c_str(), 1);
  const Bytes stamped = ReadFile(KORVANE_STAMPED_FIXTURE);
  WriteFile(bin / "qvrservice", stamped);
  WriteFile(bin / "Zimbrel.exe", {});
  WriteFile(lib / "libkorvane-asn1.so", stamped);
  WriteFile(lib / "libXelt_3rd.so", {});
  // Differs from the file above only in letter case; the lookup of "Xelt_3rd.tsp" must pick the
  // one spelled the same way.
  WriteFile(lib / "libxelt_3rd.so", {});
  WriteFile(lib / "korvane-hormak", {});
  // A directory with a matching name is not an installed file, so "Tarnop.exe" finds nothing.
  std::filesystem::create_directories(bin / "tarnop");
  // The extension is dropped and the rest is matched as a plain program name, with a "korvane-"
  // prefix, or as a library with "lib" or "libkorvane-" in front. Names that contain a path or are
  // empty find nothing, even where the path leads to a real file.
  const struct {
    const char* name;
    std::filesystem::path file;
  } cases[] = {
      {"QVRService.exe", bin / "qvrservice"},
      {"zimbrel.EXE", bin / "Zimbrel.exe"},
      {"Asn1.dll", lib / "libkorvane-asn1.so"},
      {"Xelt_3rd.tsp", lib / "libXelt_3rd.so"},
      {"Hormak.exe", lib / "korvane-hormak"},
      {"Tarnop.exe", {}},
      {"Setup.exe", {}},
      {"../lib/libkorvane-asn1.so", {}},
      {"..", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindInstalledFile(c.name), c.file) << c.name;
  EXPECT_EQ(GetInstalledFileVersion("ASN1.DLL"), "3.2.9.679");
  EXPECT_EQ(GetInstalledFileVersion("Zimbrel.exe"), "") << "a file without stamp";
  EXPECT_EQ(GetInstalledFileVersion("Setup.exe"), "") << "no such file";
}

}  // namespace
}  // namespace korvane::platform
