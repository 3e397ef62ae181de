// pdehost: plays the print dialog for print-dialog extension bundles (see --help).
#include <iostream>
#include <string>
#include <vector>

#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/PrintDialog.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pdehost::HostOptions options;
    std::string error;
    if (!pdehost::ParseArguments(args, options, error)) {
        std::cerr << "pdehost: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << pdehost::HelpText();
        return 0;
    }
    pdehost::DialogResult result;
    bool ok = pdehost::RunDialog(options, result, error);
    // pdehost stands in for the print system that takes the job-data files: they go when it
    // exits, unless --ticket-out handed the ticket, and with it the files, to the caller.
    if (!ok || options.ticketOut.empty()) {
        pdehost::RemoveNamedJobDataFiles(result);
    }
    if (!ok) {
        std::cerr << "pdehost: " << error << "\n";
        return 1;
    }
    std::cout << pdehost::FormatReport(options, result);
    return 0;
}
