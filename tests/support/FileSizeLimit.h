#pragma once

#include <sys/resource.h>
#include <csignal>

/**
    Lets files of this process grow to a given size only, for as long as it
    lives: a write beyond the limit fails (EFBIG) as on a full disk. Needs no
    root and no mount; every test runs in its own process.
*/
struct FileSizeLimit
{
    explicit FileSizeLimit (long long bytes)
    {
        std::signal (SIGXFSZ, SIG_IGN);   // a write beyond the limit then fails instead of ending the process
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = (rlim_t) bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()    { setrlimit (RLIMIT_FSIZE, &previous); }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    rlimit previous {};
};
