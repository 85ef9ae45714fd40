// For signal_test: holds a temporary file in the folder it is given, as a
// save being written does, and sends itself SIGTERM twice before its event
// loop could see the first. It is to end by the second signal with the
// temporary file gone.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <string>

#include "gui/signal_watch.h"
#include "render/file_save.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2) return 2;
    const tessaro::SignalWatch watch([](int) { QCoreApplication::quit(); });
    const tessaro::PendingFile file(argv[1], std::string(argv[1]) + "/picture.bmp", tessaro::PendingFile::Kind::Named);
    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGTERM);
    return QCoreApplication::exec();
}
