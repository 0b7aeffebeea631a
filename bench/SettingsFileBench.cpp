// The settings file at 100 MiB: the close (four keys written, the file replaced), the start (four
// keys read), and beside them the bare atomic rewrite of the same file (read in chunks, written to
// a temporary file, flushed, renamed), which any close must pay at least. Prints the ratios and
// the peak memory at the end.
//
//   settings_file_bench [--mib N] [benchmark options]     # N MiB instead of 100
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace kalvo;

namespace {

qint64 FileBytes = 100LL * 1024 * 1024;
QTemporaryDir* Folder = nullptr;

enum EShape
{
    ManyLines, // short lines in many sections, the program's keys at the start and the end
    OneLine,   // one line without a line break, after the program's first section
};

QString PathOf(EShape shape)
{
    return Folder->path() +
           QString::fromUtf16(shape == ManyLines ? u"/lines.ini" : u"/one-line.ini");
}

void Make(EShape shape)
{
    QFile f(PathOf(shape));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write("[Staat]\nNummer=23\n");
    if (shape == OneLine) {
        f.write("[Fremd]\nx=");
        f.resize(FileBytes); // a hole of NUL bytes
        return;
    }
    std::string block;
    for (int section = 0; qint64(block.size()) < (1 << 20); ++section) {
        block += "[Fremd" + std::to_string(section) + "]\n";
        for (int key = 0; key < 20; ++key)
            block += "Schluessel" + std::to_string(key) + " = ein Wert von etwas Laenge\n";
    }
    while (f.size() + qint64(block.size()) < FileBytes)
        f.write(block.data(), qint64(block.size()));
    f.write("[Lage]\nlinks=100\noben=50\n");
}

void BareRewrite(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(PathOf(EShape(state.range(0))));
    const QByteArray temp = path + ".bare";
    std::string buffer(64 * 1024, '\0');
    for (auto _ : state) {
        const int in = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ssize_t n;
        while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
            if (::write(out, buffer.data(), std::size_t(n)) != n)
                std::abort();
        }
        ::fsync(out);
        ::close(out);
        ::close(in);
        ::rename(temp.constData(), path.constData());
    }
}

void Close(benchmark::State& state)
{
    const QString path = PathOf(EShape(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        SettingsFile settings(path);
        settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), 4 + round++ % 2);
        settings.WriteInteger(QStringLiteral("Lage"), QStringLiteral("links"), 290);
        settings.WriteInteger(QStringLiteral("Lage"), QStringLiteral("oben"), 180);
        settings.WriteString(QStringLiteral("Darstellung"), QStringLiteral("gross"),
                             QStringLiteral("0"));
        settings.UpdateFile();
    }
}

void Start(benchmark::State& state)
{
    const QString path = PathOf(EShape(state.range(0)));
    for (auto _ : state) {
        const SettingsFile settings(path);
        benchmark::DoNotOptimize(settings.ReadString(
            QStringLiteral("Staat"), QStringLiteral("Nummer"), QStringLiteral("4")));
        benchmark::DoNotOptimize(settings.ReadString(
            QStringLiteral("Lage"), QStringLiteral("links"), QStringLiteral("290")));
        benchmark::DoNotOptimize(settings.ReadString(QStringLiteral("Lage"), QStringLiteral("oben"),
                                                     QStringLiteral("180")));
        benchmark::DoNotOptimize(settings.ReadString(QStringLiteral("Darstellung"),
                                                     QStringLiteral("gross"), QStringLiteral("0")));
    }
}

void Shapes(benchmark::internal::Benchmark* b)
{
    b->ArgName("shape")->Arg(ManyLines)->Arg(OneLine)->Unit(benchmark::kMillisecond);
    b->UseRealTime();
}
BENCHMARK(BareRewrite)->Apply(Shapes);
BENCHMARK(Close)->Apply(Shapes);
BENCHMARK(Start)->Apply(Shapes);

// Keeps the real time of each benchmark (the median when there are repetitions).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                Times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--mib") == 0) {
        FileBytes = std::atoll(argv[2]) * 1024 * 1024;
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    Folder = &folder;
    Make(ManyLines);
    Make(OneLine);
    std::printf("settings files of %lld MiB in %s\n", FileBytes >> 20, qPrintable(folder.path()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n");
    for (const char* shape : {"/shape:0", "/shape:1"}) {
        const double close = reporter.Times[std::string("Close") + shape + "/real_time"];
        const double bare = reporter.Times[std::string("BareRewrite") + shape + "/real_time"];
        if (bare > 0)
            std::printf("Close / BareRewrite (%s) = %.2fx\n", shape + 1, close / bare);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024);
    benchmark::Shutdown();
    return 0;
}
