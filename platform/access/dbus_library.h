// The message bus library, loaded only when the session's accessibility is on: its functions as a
// table filled from the library found by its soname. Only its header is used at build time.
#pragma once

#include <dbus/dbus.h>

namespace pm::access {

// Every function the accessibility module calls, by the library's own names.
#define PM_DBUS_FUNCTIONS(X)                                                                          \
  X(dbus_error_init)                                                                                  \
  X(dbus_error_free)                                                                                  \
  X(dbus_error_is_set)                                                                                \
  X(dbus_bus_get_private)                                                                             \
  X(dbus_bus_register)                                                                                \
  X(dbus_bus_get_unique_name)                                                                         \
  X(dbus_bus_add_match)                                                                               \
  X(dbus_connection_open_private)                                                                     \
  X(dbus_connection_close)                                                                            \
  X(dbus_connection_unref)                                                                            \
  X(dbus_connection_set_exit_on_disconnect)                                                           \
  X(dbus_connection_get_unix_fd)                                                                      \
  X(dbus_connection_read_write)                                                                       \
  X(dbus_connection_pop_message)                                                                      \
  X(dbus_connection_get_is_connected)                                                                 \
  X(dbus_connection_send)                                                                             \
  X(dbus_connection_send_with_reply_and_block)                                                        \
  X(dbus_connection_flush)                                                                            \
  X(dbus_message_new_method_call)                                                                     \
  X(dbus_message_new_method_return)                                                                   \
  X(dbus_message_new_signal)                                                                          \
  X(dbus_message_new_error)                                                                           \
  X(dbus_message_unref)                                                                               \
  X(dbus_message_get_type)                                                                            \
  X(dbus_message_get_path)                                                                            \
  X(dbus_message_get_interface)                                                                       \
  X(dbus_message_get_member)                                                                          \
  X(dbus_message_get_no_reply)                                                                        \
  X(dbus_message_is_signal)                                                                           \
  X(dbus_message_set_no_reply)                                                                        \
  X(dbus_message_iter_init)                                                                           \
  X(dbus_message_iter_init_append)                                                                    \
  X(dbus_message_iter_append_basic)                                                                   \
  X(dbus_message_iter_open_container)                                                                 \
  X(dbus_message_iter_close_container)                                                                \
  X(dbus_message_iter_get_arg_type)                                                                   \
  X(dbus_message_iter_get_basic)                                                                      \
  X(dbus_message_iter_next)                                                                           \
  X(dbus_message_iter_recurse)

// Holds one pointer for each name in PM_DBUS_FUNCTIONS, and the accessibility module makes its
// calls into the message bus library through them. The list is expanded twice: here to declare the
// members, and in the loader to look up each symbol under the same name. LoadDBus gives out the
// table only when every lookup succeeded, so code that holds the pointer it returns need not test
// single members before a call. A function the module wants to call has to be in the list first;
// that one entry gives it both its member and its lookup.
struct DBusLibrary {
// decltype of the header's declaration gives the pointer the exact signature, so a call through
// the table is type checked like a direct one. For dbus_message_unref this declares a member of
// type void (*)(DBusMessage*) that starts as nullptr. The leading :: picks the library's global
// function rather than the member of the same name. The operand of decltype is not evaluated, so
// it leaves no symbol for the linker to find.
#define PM_DBUS_POINTER(name) decltype(&::name) name = nullptr;
  // The members follow the order of the list, but nothing shown depends on that order, since the
  // loader fills them by name. One symbol that the installed library lacks is enough to make
  // LoadDBus close it and return nullptr, so a name added to the list raises what is demanded of
  // the library for the whole module, not just for the code that calls it.
  PM_DBUS_FUNCTIONS(PM_DBUS_POINTER)
#undef PM_DBUS_POINTER
};

// The library's functions, loaded at the first call; nullptr when it cannot be loaded whole.
const DBusLibrary* LoadDBus();

}  // namespace pm::access
