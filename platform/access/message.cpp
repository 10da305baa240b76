// Writing and reading the values of bus messages.
#include "access/message.h"

namespace pm::access {

// Packs values into a message and unpacks them again with the library's iterators. Writer keeps a
// stack: the message's own iterator at the bottom, the innermost open container on top, and each
// value goes to the top. Open and Close must pair up before the message is sent. Reader walks the
// arguments once, keeping in has_ whether one is left and in ok_ whether the reads so far matched.
Writer::Writer(const DBusLibrary& d, DBusMessage* message) : d_(d) {
  iters_.emplace_back();
  d_.dbus_message_iter_init_append(message, &iters_.back());
}

Writer& Writer::Basic(int type, const void* value) {
  d_.dbus_message_iter_append_basic(&iters_.back(), type, value);
  return *this;
}

Writer& Writer::Str(const std::string& s) {
  // The library wants the address of the pointer and copies the characters while appending, so a
  // local is enough.
  const char* p = s.c_str();
  return Basic(DBUS_TYPE_STRING, &p);
}

Writer& Writer::Path(const std::string& s) {
  const char* p = s.c_str();
  return Basic(DBUS_TYPE_OBJECT_PATH, &p);
}

Writer& Writer::Int(int32_t i) { return Basic(DBUS_TYPE_INT32, &i); }
Writer& Writer::UInt(uint32_t u) { return Basic(DBUS_TYPE_UINT32, &u); }
Writer& Writer::Short(int16_t s) { return Basic(DBUS_TYPE_INT16, &s); }
Writer& Writer::Double(double v) { return Basic(DBUS_TYPE_DOUBLE, &v); }

Writer& Writer::Bool(bool b) {
  // dbus_bool_t is wider than bool, so the address of b itself must not be passed.
  dbus_bool_t v = b ? TRUE : FALSE;
  return Basic(DBUS_TYPE_BOOLEAN, &v);
}

Writer& Writer::Open(int type, const char* signature) {
  // Taken before the push, after which back() is the child.
  DBusMessageIter* parent = &iters_.back();
  iters_.emplace_back();
  d_.dbus_message_iter_open_container(parent, type, signature, &iters_.back());
  return *this;
}

Writer& Writer::Close() {
  // Copied out and popped first, so that back() is the parent again.
  DBusMessageIter child = iters_.back();
  iters_.pop_back();
  d_.dbus_message_iter_close_container(&iters_.back(), &child);
  return *this;
}

Writer& Writer::Ref(const std::string& bus, const std::string& path) {
  return Open(DBUS_TYPE_STRUCT).Str(bus).Path(path).Close();
}

Reader::Reader(const DBusLibrary& d, DBusMessage* message) : d_(d) {
  has_ = d_.dbus_message_iter_init(message, &iter_);
}

// A mismatch does not step on: the next read meets the same argument.
bool Reader::Take(int type, void* value) {
  if (!has_ || d_.dbus_message_iter_get_arg_type(&iter_) != type) {
    ok_ = false;
    return false;
  }
  d_.dbus_message_iter_get_basic(&iter_, value);
  has_ = d_.dbus_message_iter_next(&iter_);
  return true;
}

int32_t Reader::Int() {
  dbus_int32_t v = 0;
  return Take(DBUS_TYPE_INT32, &v) ? v : 0;
}

uint32_t Reader::UInt() {
  dbus_uint32_t v = 0;
  return Take(DBUS_TYPE_UINT32, &v) ? v : 0;
}

bool Reader::Bool() {
  dbus_bool_t v = FALSE;
  return Take(DBUS_TYPE_BOOLEAN, &v) && v;
}

double Reader::Double() {
  double v = 0;
  return Take(DBUS_TYPE_DOUBLE, &v) ? v : 0;
}

std::string Reader::Str() {
  const char* v = nullptr;
  return Take(DBUS_TYPE_STRING, &v) && v ? std::string(v) : std::string();
}

double Reader::VariantNumber() {
  if (!has_ || d_.dbus_message_iter_get_arg_type(&iter_) != DBUS_TYPE_VARIANT) {
    ok_ = false;
    return 0;
  }
  DBusMessageIter inner;
  d_.dbus_message_iter_recurse(&iter_, &inner);
  // Steps past the variant whatever it holds; inner stays readable.
  has_ = d_.dbus_message_iter_next(&iter_);
  switch (d_.dbus_message_iter_get_arg_type(&inner)) {
    case DBUS_TYPE_DOUBLE: {
      double v = 0;
      d_.dbus_message_iter_get_basic(&inner, &v);
      return v;
    }
    case DBUS_TYPE_INT32: {
      dbus_int32_t v = 0;
      d_.dbus_message_iter_get_basic(&inner, &v);
      return v;
    }
    case DBUS_TYPE_BOOLEAN: {
      dbus_bool_t v = FALSE;
      d_.dbus_message_iter_get_basic(&inner, &v);
      return v ? 1 : 0;
    }
    default: ok_ = false; return 0;
  }
}

}  // namespace pm::access
