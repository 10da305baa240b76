// Writing and reading the values of bus messages through the loaded library.
#pragma once

#include "access/dbus_library.h"

#include <cstdint>
#include <deque>
#include <string>

namespace pm::access {

// Appends values to a message; Open and Close nest containers (arrays, structs, variants, dict
// entries). Iterators live in a deque: an open container's iterator must not move.
class Writer {
 public:
  Writer(const DBusLibrary& d, DBusMessage* message);
  Writer& Str(const std::string& s);
  Writer& Path(const std::string& s);
  Writer& Int(int32_t i);
  Writer& UInt(uint32_t u);
  Writer& Short(int16_t s);
  Writer& Bool(bool b);
  Writer& Double(double v);
  Writer& Open(int type, const char* signature = nullptr);
  Writer& Close();
  // An object reference: the bus name and the path, "(so)".
  Writer& Ref(const std::string& bus, const std::string& path);

 private:
  Writer& Basic(int type, const void* value);
  const DBusLibrary& d_;
  std::deque<DBusMessageIter> iters_;
};

// Reads the arguments of a call in order; a value of another type reads as zero or empty and
// makes ok() false.
class Reader {
 public:
  Reader(const DBusLibrary& d, DBusMessage* message);
  int32_t Int();
  uint32_t UInt();
  bool Bool();
  double Double();
  std::string Str();
  // Steps into a variant and reads what it holds as a number (boolean, integer or double).
  double VariantNumber();
  bool ok() const { return ok_; }

 private:
  bool Take(int type, void* value);
  const DBusLibrary& d_;
  DBusMessageIter iter_{};
  bool has_ = false;
  bool ok_ = true;
};

}  // namespace pm::access
