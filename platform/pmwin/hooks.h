// Input hooks: the chain that input from the devices passes before it is posted to a window.
#pragma once

#include <pm/pmhook.h>

namespace pm::win {

// Runs the input hooks of queue hmq (whose anchor block is hab), then the session's, newest first,
// on *msg; true when one consumed it. The state lock must not be held: hooks call the API.
bool InputHooksConsume(HAB hab, HMQ hmq, QMSG* msg);

// The hooks of a queue go with it.
void ForgetQueueHooks(HMQ hmq);

// The session's hooks, recorded in a session segment by module and procedure name (system_hooks.cpp).
bool SetSystemHook(LONG type, PFN proc, HMODULE hmod);
bool ReleaseSystemHook(LONG type, PFN proc, HMODULE hmod);
bool SystemHooksConsume(HAB hab, QMSG* msg);

}  // namespace pm::win
