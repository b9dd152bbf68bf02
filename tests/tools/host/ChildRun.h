// Runs a command line as a child process and collects what it printed, as a
// user at a terminal would see it.

#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

struct ChildRun
{
    bool started = false;
    // The exit status as a shell reports it: the child's own, or 128 plus
    // the number of the signal that ended it.
    juce::uint32 exitCode = 255;
    juce::String output; // standard output and error together
};

// The class library's ChildProcess reports 0 for a child that a signal
// ended, so a crash would read as success: the child is run with fork and
// exec here instead, and its end read with waitpid.
inline ChildRun runChild (const juce::StringArray& command, int timeoutMs)
{
    ChildRun run;

    if (command.isEmpty())
        return run;

    std::vector<std::string> arguments;

    for (const auto& a : command)
        arguments.push_back (a.toStdString());

    std::vector<char*> argv;

    for (auto& a : arguments)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return run;

    const auto pid = fork();

    if (pid == 0)
    {
        dup2 (pipeEnds[1], STDOUT_FILENO);
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        execvp (argv[0], argv.data());
        _exit (127);
    }

    close (pipeEnds[1]);

    if (pid < 0)
    {
        close (pipeEnds[0]);
        return run;
    }

    run.started = true;

    juce::MemoryOutputStream printed;
    char buffer[4096];

    for (;;)
    {
        const auto n = read (pipeEnds[0], buffer, sizeof (buffer));

        if (n > 0)
            printed.write (buffer, (size_t) n);
        else if (n == 0 || errno != EINTR)
            break;
    }

    close (pipeEnds[0]);
    run.output = juce::String::fromUTF8 (static_cast<const char*> (printed.getData()), (int) printed.getDataSize());

    // The output has closed; the child is given timeoutMs more to end.
    int status = 0;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    pid_t ended = 0;

    while ((ended = waitpid (pid, &status, WNOHANG)) == 0 && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (5);

    if (ended == 0)
    {
        kill (pid, SIGKILL);
        ended = waitpid (pid, &status, 0);
    }

    if (ended == pid && WIFEXITED (status))
        run.exitCode = (juce::uint32) WEXITSTATUS (status);
    else if (ended == pid && WIFSIGNALED (status))
        run.exitCode = (juce::uint32) (128 + WTERMSIG (status));

    return run;
}
