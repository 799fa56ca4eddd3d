// The station's export command on its own, as the station's main runs it,
// for the tests that need it in a process of its own: a reader of its
// output that goes away, another user, its memory.
//
//   ring_export_child --export short|long [--from TIME] [--to TIME]

#include "app/RingExport.h"

int main(int argc, char** argv)
{
    return ringexport::Run(argc, argv);
}
