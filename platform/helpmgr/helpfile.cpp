// Writing and reading the help library file: little-endian counts and lengths, each string a
// length and its bytes; the reader checks every count against the bytes that are left.
#include "helpmgr/helpfile.h"

#include "common/transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace pm::help {
namespace {

// Builds the file's bytes in one string. The wider writers are made from the narrower ones, low
// half first, so U32 of 0x12345678 comes out as 78 56 34 12 on a host of either byte order.
class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // The length goes first and no terminator follows, so a string may hold zero bytes; an empty one
  // takes just the four length bytes.
  void Text(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Consumes a view from the front; the bytes belong to the caller and must outlive the reader. A
// read that fails may already have taken part of its input, so callers give up at the first false
// instead of trying again.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool U8(uint8_t* v) {
    if (in_.size() < 1) return false;
    *v = static_cast<uint8_t>(in_[0]);
    in_.remove_prefix(1);
    return true;
  }
  bool U16(uint16_t* v) {
    uint8_t lo, hi;
    if (!U8(&lo) || !U8(&hi)) return false;
    *v = static_cast<uint16_t>(lo | hi << 8);
    return true;
  }
  bool U32(uint32_t* v) {
    uint16_t lo, hi;
    if (!U16(&lo) || !U16(&hi)) return false;
    *v = lo | static_cast<uint32_t>(hi) << 16;
    return true;
  }
  // A count of things each at least `minBytes` long: never more than the bytes left could hold.
  bool Count(uint32_t* n, size_t minBytes) { return U32(n) && *n <= in_.size() / minBytes; }
  // The length is compared with what is left after it has been read, before anything is copied, so
  // a damaged length cannot cause a huge allocation.
  bool Text(std::string* s) {
    uint32_t n;
    if (!U32(&n) || n > in_.size()) return false;
    s->assign(in_.substr(0, n));
    in_.remove_prefix(n);
    return true;
  }
  // substr shortens itself to the input, so input shorter than the prefix simply compares unequal.
  bool Skip(std::string_view prefix) {
    if (in_.substr(0, prefix.size()) != prefix) return false;
    in_.remove_prefix(prefix.size());
    return true;
  }
  bool AtEnd() const { return in_.empty(); }

 private:
  std::string_view in_;
};

// The fewest bytes each record can take, with empty strings and no children: a span is style,
// target, cell and text length, 10 bytes. Reader::Count divides by these, so with 50 bytes left a
// span count above 5 is refused. They must change together with the record layout.
constexpr size_t kMinSpan = 1 + 4 + 1 + 4;
constexpr size_t kMinBlock = 1 + 1 + 2 + 4;
constexpr size_t kMinPanel = 4 + 4 + 4 + 1 + 4;
constexpr size_t kMinEntry = 4 + 4;

bool ReadSpan(Reader& r, Span* s) {
  uint8_t style;
  // The range is checked before the cast, so no style outside the enumeration enters a Library. A
  // style added after Link must move kLastSpanStyle too, or files using it are refused.
  if (!r.U8(&style) || style > kLastSpanStyle) return false;
  s->style = static_cast<SpanStyle>(style);
  return r.U32(&s->target) && r.U8(&s->cell) && r.Text(&s->text);
}

bool ReadBlock(Reader& r, Block* b) {
  uint8_t kind;
  uint32_t spans;
  if (!r.U8(&kind) || kind > kLastBlockKind) return false;
  b->kind = static_cast<BlockKind>(kind);
  if (!r.U8(&b->level) || !r.U16(&b->number) || !r.Count(&spans, kMinSpan)) return false;
  // Count has already limited this number by the bytes left, which keeps the resize in proportion
  // to the input.
  b->spans.resize(spans);
  for (Span& s : b->spans) {
    if (!ReadSpan(r, &s)) return false;
  }
  return true;
}

bool ReadPanel(Reader& r, Panel* p) {
  uint32_t blocks;
  if (!r.U32(&p->id) || !r.Text(&p->name) || !r.Text(&p->title) || !r.U8(&p->depth) ||
      !r.Count(&blocks, kMinBlock)) {
    return false;
  }
  p->blocks.resize(blocks);
  for (Block& b : p->blocks) {
    if (!ReadBlock(r, &b)) return false;
  }
  return true;
}

}  // namespace

// The order of fields here is the file format; ReadLibrary, ReadPanel, ReadBlock and ReadSpan take
// them in the same order, so any change must be made on both sides.
std::string WriteLibrary(const Library& library) {
  Writer w;
  for (char c : kLibraryMagic) w.U8(static_cast<uint8_t>(c));
  w.Text(library.title);
  w.U32(static_cast<uint32_t>(library.panels.size()));
  for (const Panel& p : library.panels) {
    w.U32(p.id);
    w.Text(p.name);
    w.Text(p.title);
    w.U8(p.depth);
    w.U32(static_cast<uint32_t>(p.blocks.size()));
    for (const Block& b : p.blocks) {
      w.U8(static_cast<uint8_t>(b.kind));
      w.U8(b.level);
      w.U16(b.number);
      w.U32(static_cast<uint32_t>(b.spans.size()));
      for (const Span& s : b.spans) {
        w.U8(static_cast<uint8_t>(s.style));
        w.U32(s.target);
        w.U8(s.cell);
        w.Text(s.text);
      }
    }
  }
  w.U32(static_cast<uint32_t>(library.index.size()));
  for (const IndexEntry& e : library.index) {
    w.Text(e.term);
    w.U32(e.panel);
  }
  return w.Take();
}

std::optional<Library> ReadLibrary(std::string_view bytes) {
  Reader r(bytes);
  Library library;
  uint32_t panels, entries;
  // The magic is an array without a terminating zero, so its length has to be passed explicitly.
  if (!r.Skip(std::string_view(kLibraryMagic, sizeof kLibraryMagic)) || !r.Text(&library.title) ||
      !r.Count(&panels, kMinPanel)) {
    return std::nullopt;
  }
  library.panels.resize(panels);
  for (Panel& p : library.panels) {
    if (!ReadPanel(r, &p)) return std::nullopt;
  }
  if (!r.Count(&entries, kMinEntry)) return std::nullopt;
  library.index.resize(entries);
  for (IndexEntry& e : library.index) {
    if (!r.Text(&e.term) || !r.U32(&e.panel)) return std::nullopt;
  }
  // Bytes left over after the index make the whole file invalid.
  if (!r.AtEnd()) return std::nullopt;
  return library;
}

std::optional<Library> LoadLibraryFile(const std::string& path, LoadError* error) {
  // Opened without waiting: a FIFO or a device in the library's place would otherwise hold the
  // program's start until somebody wrote to it. Only a regular file of a library's size is read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = LoadError::Open;
    return std::nullopt;
  }
  // Read with the system's calls: a C++ stream would set up the standard library's whole locale
  // machinery just to read bytes.
  struct stat st;
  std::string bytes;
  bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
               static_cast<uint64_t>(st.st_size) <= kMaxLibraryBytes;
  if (whole) {
    bytes.resize(static_cast<size_t>(st.st_size));
    whole = Transfer(read, fd, bytes.data(), bytes.size()) == bytes.size();
  }
  close(fd);
  if (!whole) {
    *error = LoadError::Read;
    return std::nullopt;
  }
  std::optional<Library> library = ReadLibrary(bytes);
  *error = library ? LoadError::None : LoadError::Invalid;
  return library;
}

}  // namespace pm::help
