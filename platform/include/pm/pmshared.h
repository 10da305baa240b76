// Session segments: memory that every process of the user's desktop session shares by name, for a
// library's data that outlives any one of its processes. A segment holds plain data only: pointers,
// window procedures and other addresses mean nothing in another process.
#pragma once

#include <pm/doscalls.h>
#include <pm/pmdef.h>
#include <pthread.h>

#define CCHMAXSEGNAME 32  // the longest segment name, without its NUL

// Called once per segment, by the process that creates it, on the zero-filled data before any other
// process can see it.
typedef VOID (*PFNSEGINIT)(PVOID pvData);

// Maps the segment pszName of this user's desktop session with cbData bytes of data, readable and
// writable by this user alone, and answers its data. pszName is made of lower-case letters, digits
// and '_'. ulLayout names the layout of the data: raise it whenever the layout changes, so that
// processes of builds that disagree on it never share a segment. The first process to open the
// segment runs pfnInit (when given) on it; *pfCreated (when given) tells whether that was this call.
// A process maps each segment once and keeps it mapped until it ends: every call for the same
// segment in the same session answers the same address. When the system offers no shared memory the
// process gets a private segment of its own (reported once on stderr) so that it runs on alone; so
// it does, keeping the segment's address, when the segment it shares stays locked far longer than
// any holder keeps it, or when another process cuts the segment short.
// Each layout has a segment of its own. A segment under the name that this build did not make (its
// header damaged, or of another size) is set aside, with one line on stderr, and a fresh one made.
// NULL for an invalid name, a cbData of 0, or another size than this process mapped it with before.
PVOID PmOpenSessionSegment(PCSZ pszName, ULONG cbData, ULONG ulLayout, PFNSEGINIT pfnInit, PBOOL pfCreated);

// A lock that lives inside a segment. It is robust: when its holder dies holding it, the next
// request gets it with ERROR_SEM_OWNER_DIED, so that the requester can repair what the dead holder
// left half done.
typedef struct _SEGLOCK {
  pthread_mutex_t mutex;
} SEGLOCK, *PSEGLOCK;

// Prepares a lock, typically in the segment's PFNSEGINIT.
VOID PmInitSegmentLock(PSEGLOCK pLock);
// Waits for the lock, for a short time at most (see PmOpenSessionSegment for what follows a longer
// one). NO_ERROR or ERROR_SEM_OWNER_DIED: the caller holds it and releases it with
// PmReleaseSegmentLock; any other code: the caller does not hold it.
APIRET PmRequestSegmentLock(PSEGLOCK pLock);
VOID PmReleaseSegmentLock(PSEGLOCK pLock);
