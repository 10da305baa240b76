// Answering the calls of assistive technology on the objects of the program.
#pragma once

#include "access/dbus_library.h"

namespace pm::access {

// The reply to a method call (an error reply for what is not known), made on the thread that owns
// the window asked about. nullptr only when no reply can be made at all.
DBusMessage* Answer(DBusMessage* call);

// An object reference as the bus writes one: this program's name and the object's path.
class Writer;
struct Node;
void WriteRef(Writer& w, Node node);

}  // namespace pm::access
