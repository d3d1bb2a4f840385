/* Preloaded into Ardour's tools by scripts/test-ardour.sh: when the process dies of a signal,
   writes the crashing thread's stack (one line per frame, naming the shared object it is in)
   to the file named by ORV_CRASH_STACK, then lets the signal take its course. The check reads
   it to tell a crash in the plug-in's code from one in the host's. */

#define _GNU_SOURCE
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const int signals[] = { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL };
static char path[4096];

static void onCrash (int sig)
{
    void* frames[128];
    int n = backtrace (frames, 128);
    int fd = open (path, O_WRONLY | O_CREAT | O_APPEND, 0644);

    if (fd >= 0)
    {
        const char* what = strsignal (sig);
        (void) ! write (fd, "signal ", 7);
        (void) ! write (fd, what, strlen (what));
        (void) ! write (fd, "\n", 1);
        backtrace_symbols_fd (frames, n, fd);
        close (fd);
    }

    signal (sig, SIG_DFL);
    raise (sig);
}

__attribute__ ((constructor)) static void installCrashHandlers (void)
{
    const char* target = getenv ("ORV_CRASH_STACK");

    if (target == NULL || strlen (target) >= sizeof (path))
        return;

    strcpy (path, target);

    /* backtrace() loads libgcc on its first call; do that now, not inside the handler. */
    void* warmUp[1];
    backtrace (warmUp, 1);

    for (size_t i = 0; i < sizeof (signals) / sizeof (signals[0]); ++i)
        signal (signals[i], onCrash);
}
