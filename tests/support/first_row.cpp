/*
 * Polls the result file every 10 ms, then ends the child.
 */
#include "first_row.h"

#include <signal.h>

#include <thread>

#include "result_file.h"

ProgramResult stopAtFirstRow(ChildProcess& child, const std::string& resultPath, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Row 0 is the heading, so two rows mean one data row.
    while (readResultFile(resultPath).rows.size() < 2 && !child.ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sent after a timeout too, so wait() need not outlast the sweep.
    kill(child.pid(), SIGKILL);
    return child.wait();
}
