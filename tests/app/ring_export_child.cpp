// The station's export command on its own, as the station's main runs it,
// for the tests that need it in a process of its own: a reader of its
// output that goes away, another user, its memory.
//
//   ring_export_child --export short|long [--from TIME] [--to TIME]
//
// Every flock the process asks for (the way the lock on the rings is
// taken) is told on standard error as "lock tried", where the tests expect
// nothing: the export takes no lock.

#include "app/RingExport.h"

#include <cstdio>
#include <sys/file.h>

extern "C" int __real_flock(int fd, int operation);
extern "C" int __wrap_flock(int fd, int operation)
{
    std::fprintf(stderr, "lock tried\n");
    return __real_flock(fd, operation);
}

int main(int argc, char** argv)
{
    return ringexport::Run(argc, argv);
}
