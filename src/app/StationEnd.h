#pragma once
// The station's one orderly end, whatever ends it: "退出" and Esc, an
// ending signal, the display lost, the event loop's return.

// How the process ends once the station is closed: with an exit status, or
// by a signal raised again, so that whoever sent it sees the station ended
// by it.
struct ProcessEnd {
    static ProcessEnd Status(int status) { return {status, 0}; }
    static ProcessEnd BySignal(int signal) { return {128 + signal, signal}; }
    int status;   // also the status should the signal not end the process
    int signal;   // 0 for none
};

// Closes every open port, so that each line is given back with the
// settings it had before the station opened it, then the database, so that
// nothing of it stays in a journal beside the file; flushes buffered output
// and ends the process at once, as how says. Nothing else runs: no exit
// handler, no other window's unload, no clean-up of Qt or SQLite. Called on
// the window thread, before any of that clean-up has begun.
[[noreturn]] void EndStation(ProcessEnd how);
