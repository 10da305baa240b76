// Control-program services: threads and their priorities, memory, module handles, sleeping
// and starting another program.
#pragma once

#include <pm/pmdef.h>

// ---- Results ------------------------------------------------------------------
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_LENGTH 24
#define ERROR_INVALID_PARAMETER 87
#define ERROR_SEM_OWNER_DIED 105
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_THREAD_NOT_TERMINATED 294
#define ERROR_INVALID_PROCID 303
#define ERROR_INVALID_PDELTA 304
#define ERROR_INVALID_PCLASS 307
#define ERROR_INVALID_SCOPE 308
#define ERROR_INVALID_THREADID 309
#define ERROR_INVALID_ADDRESS 487

// ---- Threads ------------------------------------------------------------------
typedef void (*PFNTHREAD)(ULONG);

#define CREATE_READY 0
#define STACK_SPARSE 0
#define STACK_COMMITTED 2

#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

#define EXIT_THREAD 0
#define EXIT_PROCESS 1

// Starts pfn(param) on a new thread at once and returns its id (2, 3, ... in creation order;
// ids are never reused). The thread takes over its creator's priority. cbStack is a lower
// bound: a thread gets at least the system's default stack, reserved and committed as used,
// because the C++ runtime and the libraries below us need more than the sizes PM programs ask for.
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);

// Ends a thread made by DosCreateThread at its next cancellation point; every platform call is
// one. Its remaining steps never run, but it unwinds: destructors run and locks are released.
// Returns at once without waiting for the end. The calling thread, thread 1, threads not made by
// DosCreateThread and unknown ids give ERROR_INVALID_THREADID.
APIRET DosKillThread(TID tid);

// Waits for the thread *ptid to end (DCWW_WAIT) or only asks (DCWW_NOWAIT:
// ERROR_THREAD_NOT_TERMINATED while it runs). *ptid 0 waits for any other thread and answers its
// id. A thread that has already ended is unknown: ERROR_INVALID_THREADID.
APIRET DosWaitThread(PTID ptid, ULONG option);

// EXIT_THREAD ends the calling thread (unwinding it as DosKillThread does); on thread 1, and
// with EXIT_PROCESS, the process ends with `result` as its exit status.
[[noreturn]] void DosExit(ULONG action, ULONG result);

// Blocks for `msec` milliseconds of platform time (virtual time when a test controls the
// clock); 0 gives up the rest of the time slice.
APIRET DosSleep(ULONG msec);

// ---- Priorities -----------------------------------------------------------------
// PM orders threads by class (idle-time below regular below foreground server below
// time-critical) and by level 0..31 inside a class. On Linux:
//   PRTYC_IDLETIME                 -> SCHED_OTHER at a raised nice value: level 0 at nice 10,
//                                     the levels above spread down to nice 1 at level 31 (never
//                                     below the process's own nice value). The thread yields to
//                                     normal work yet keeps a share of a busy machine; SCHED_IDLE
//                                     would stop it for as long as every core is busy.
//   PRTYC_REGULAR, PRTYC_FOREGROUNDSERVER, PRTYC_TIMECRITICAL, every level
//                                  -> SCHED_OTHER at the nice value the process started with.
//                                     Scheduling above normal work needs privileges a desktop
//                                     program lacks.
// The PM class and level are kept as set and read back through tib2_ulpri (class in the high
// byte, level in the low byte). Lowering a nice value (leaving the idle-time class, or moving up
// inside it) needs CAP_SYS_NICE or a RLIMIT_NICE that allows it; when the kernel refuses a
// change, the PM priority is still recorded and the call succeeds.
#define PRTYS_PROCESS 0
#define PRTYS_PROCESSTREE 1  // this process's threads; descendants are not followed
#define PRTYS_THREAD 2

#define PRTYC_NOCHANGE 0
#define PRTYC_IDLETIME 1
#define PRTYC_REGULAR 2
#define PRTYC_TIMECRITICAL 3
#define PRTYC_FOREGROUNDSERVER 4

#define PRTYD_MINIMUM (-31)
#define PRTYD_MAXIMUM 31

// A change of class takes `delta` as the new level; within the same class (or with
// PRTYC_NOCHANGE) delta is added to the current level. The level is clamped to 0..31.
// id is a thread id for PRTYS_THREAD (0: the calling thread), else a process id (0: this one).
APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG delta, ULONG id);

// ---- Information blocks ---------------------------------------------------------
typedef struct _TIB2 {
  TID tib2_ultid;
  ULONG tib2_ulpri;  // class << 8 | level
} TIB2, *PTIB2;

typedef struct _TIB {
  PVOID tib_pstack;       // lowest address of the thread's stack
  PVOID tib_pstacklimit;  // one past its highest address
  PTIB2 tib_ptib2;
  ULONG tib_ordinal;  // the kernel's thread id
} TIB, *PTIB;

typedef struct _PIB {
  PID pib_ulpid;
  PID pib_ulppid;
  HMODULE pib_hmte;  // the main program's module
  PCHAR pib_pchcmd;  // program path, NUL, the arguments joined by spaces, NUL, NUL
  PCHAR pib_pchenv;  // "NAME=value" strings, each ending in NUL, then a NUL
} PIB, *PPIB;

// The calling thread's TIB (its own, refreshed at each call) and the process's PIB (taken at
// the first call). Either pointer may be null.
APIRET DosGetInfoBlocks(PTIB* pptib, PPIB* pppib);

// When process pid started, in clock ticks since the system booted: with the id it names one process
// for good, since ids are reused. ERROR_INVALID_PROCID when no such process runs (a zombie that its
// parent has not reaped yet has ended). An extension of this platform.
typedef uint64_t ULONGLONG;
APIRET DosQueryProcessStart(PID pid, ULONGLONG* pullStart);

// ---- Memory -----------------------------------------------------------------------
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040
#define OBJ_GETTABLE 0x0100
#define OBJ_GIVEABLE 0x0200

// Blocks are whole pages, zero-filled and protected as the PAG_ flags say. Linux commits a page
// when it is first touched, so memory asked for without PAG_COMMIT is usable at once as well.
// OBJ_TILE is accepted and means nothing here; guard pages (PAG_GUARD) are not offered.
APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);

// Unnamed shared memory only (pszName must be null): flag needs OBJ_GIVEABLE or OBJ_GETTABLE.
APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);

// Frees a block by the address that DosAllocMem or DosAllocSharedMem gave.
APIRET DosFreeMem(PVOID pb);

// ---- Modules -----------------------------------------------------------------------
// Module names compare without case, without a directory and without a ".dll", ".exe" or
// ".so" ending ("brintel", "BRINTEL.DLL" and "libbrintel.so" are one module). Besides the
// modules that registered themselves, the main program answers to its executable's file name
// and any loaded shared library to its file name.
APIRET DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);
// Writes the module's file path (NUL-terminated) into pch; ERROR_BAD_LENGTH if it does not fit.
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
// Modules stay loaded for the life of the process: freeing a known one succeeds and changes nothing.
APIRET DosFreeModule(HMODULE hmod);

// ---- Sessions ----------------------------------------------------------------------
#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1
#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1
#define SSF_TRACEOPT_NONE 0
#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1
#define SSF_TYPE_DEFAULT 0
#define SSF_TYPE_FULLSCREEN 1
#define SSF_TYPE_WINDOWABLEVIO 2
#define SSF_TYPE_PM 3
#define SSF_CONTROL_VISIBLE 0

// Length counts bytes in the record's original layout with 32-bit pointers: 60 for the whole
// record, at least 24 (through TermQ). Fields past Length count as zero.
typedef struct _STARTDATA {
  USHORT Length;
  USHORT Related;
  USHORT FgBg;
  USHORT TraceOpt;
  PCSZ PgmTitle;
  PCSZ PgmName;
  PCSZ PgmInputs;
  PCSZ TermQ;
  PCSZ Environment;  // "NAME=value" strings, each ending in NUL, then a NUL
  USHORT InheritOpt;
  USHORT SessionType;
  PCSZ IconFile;
  ULONG PgmHandle;
  USHORT PgmControl;
  USHORT InitXPos;
  USHORT InitYPos;
  USHORT InitXSize;
  USHORT InitYSize;
  USHORT Reserved;
  PSZ ObjectBuffer;  // receives the name of the program that could not be started
  ULONG ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

// Starts a program as an independent process (a session of its own that outlives this process)
// and answers a session id and its process id. PgmName null or this program's own file name
// (with or without ".exe", in any case) starts this program's own executable, resolved through
// /proc/self/exe; any other name must be an absolute path, since nothing is searched for on PATH
// or in the current directory (ERROR_FILE_NOT_FOUND). PgmInputs is split into arguments at
// spaces, without quoting. The program gets Environment when it is given, else this process's
// environment, whatever InheritOpt says. Related must be SSF_RELATED_INDEPENDENT and TraceOpt
// SSF_TRACEOPT_NONE (else ERROR_INVALID_PARAMETER); title, icon, type, foreground and position
// are left to the started program.
APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);
