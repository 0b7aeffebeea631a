// The few platform services every layer reports to: the alert sound, the error box and the
// information box. The program installs the real ones; tests install recorders.
#pragma once

#include "Errors.h"

#include <QString>

#include <functional>

namespace kalvo {

struct ServiceHooks
{
    std::function<void()> Beep;
    // Shows a failure's message in the error box (the "." rule applied by the box).
    std::function<void(const QString& message)> ReportError;
    // Shows an information box captioned "Informationen".
    std::function<void(const QString& text)> ShowInformation;
    // Asks the platform to open a web address with its default action; the outcome is not
    // looked at.
    std::function<void(const QString& address)> OpenUrl;
};

ServiceHooks& AppServices();

void Beep();
void ReportError(const QString& message);
// Reports once the current event is done, so that no box opens in the middle of a focus change
// or a popup's closing.
void ReportErrorLater(const QString& message);
void ShowInformation(const QString& text);
void OpenUrl(const QString& address);

} // namespace kalvo
