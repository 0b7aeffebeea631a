/*
 * Forwards each service call to a hook in one shared ServiceHooks; without a hook, Beep and
 * OpenUrl do nothing and errors or information go to Qt's log.
 */
#include "AppServices.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace kalvo {

ServiceHooks& AppServices()
{
    static ServiceHooks services;
    return services;
}

void Beep()
{
    if (AppServices().Beep)
        AppServices().Beep();
}

void ReportError(const QString& message)
{
    if (AppServices().ReportError)
        AppServices().ReportError(message);
    else
        qWarning().noquote() << ErrorBoxText(message);
}

void ReportErrorLater(const QString& message)
{
    // A zero-delay single shot queues the report on the application's event loop; the message is
    // captured by copy.
    QTimer::singleShot(0, QCoreApplication::instance(), [message] { ReportError(message); });
}

void ShowInformation(const QString& text)
{
    if (AppServices().ShowInformation)
        AppServices().ShowInformation(text);
    else
        qInfo().noquote() << text;
}

void OpenUrl(const QString& address)
{
    if (AppServices().OpenUrl)
        AppServices().OpenUrl(address);
}

} // namespace kalvo
