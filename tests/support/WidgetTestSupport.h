// What widget tests see of the program's services: every beep, error box, information box and
// web address to open is recorded instead of sounded, shown or opened.
#pragma once

#include <QApplication>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <ostream>

namespace kalvo::test {

struct Recorder
{
    int Beeps = 0;
    QStringList Errors;
    QStringList Informations;
    QStringList Urls;
    void Clear() { *this = {}; }
};

// The recorder of the running test (cleared before each test).
Recorder& Recorded();

// Lets queued work (deferred reports, focus changes) run.
inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace kalvo::test

// Failed comparisons print texts and rectangles readably rather than as bytes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}
