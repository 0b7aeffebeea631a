// Putting the table's text on the clipboard: on success the clipboard holds exactly the text;
// when the text does not arrive, the clipboard keeps everything it held before.
#include "ui/ClipboardTransfer.h"

#include "core/Errors.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include <map>

using namespace kalvo;

namespace {

// A clipboard of formats and bytes whose text may fail to arrive in one of the ways seen.
class FakeClipboard final : public ClipboardAccess
{
public:
    enum class SetTextDoes
    {
        Work,
        Nothing, // another program kept the clipboard
        EmptyIt, // the old content went, the new one never came
    };

    explicit FakeClipboard(SetTextDoes behaviour) : m_behaviour(behaviour) {}

    std::map<QString, QByteArray> Formats;
    int Restores = 0;

    std::unique_ptr<QMimeData> Save() const override
    {
        auto data = std::make_unique<QMimeData>();
        for (const auto& [format, bytes] : Formats)
            data->setData(format, bytes);
        return data;
    }
    void SetText(const QString& text) override
    {
        if (m_behaviour == SetTextDoes::Nothing)
            return;
        Formats.clear();
        if (m_behaviour == SetTextDoes::Work)
            Formats[QStringLiteral("text/plain")] = text.toUtf8();
    }
    QString Text() const override
    {
        const auto it = Formats.find(QStringLiteral("text/plain"));
        return it == Formats.end() ? QString() : QString::fromUtf8(it->second);
    }
    void Restore(std::unique_ptr<QMimeData> saved) override
    {
        ++Restores;
        Formats.clear();
        for (const QString& format : saved->formats())
            Formats[format] = saved->data(format);
    }

private:
    SetTextDoes m_behaviour;
};

const std::map<QString, QByteArray> Before{
    {QStringLiteral("text/plain"), "vorher"},
    {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8)},
};
const QString Table = QStringLiteral("Netto\tBrutto\tUSt\t%\r\n100,00\t119,00\t19,00\t19\r\n");

TEST(PlaceText, AFailureLeavesTheClipboardAsItWas)
{
    for (const auto behaviour :
         {FakeClipboard::SetTextDoes::Nothing, FakeClipboard::SetTextDoes::EmptyIt}) {
        FakeClipboard clipboard(behaviour);
        clipboard.Formats = Before;
        EXPECT_THROW(PlaceText(clipboard, Table), EClipboardError);
        EXPECT_EQ(clipboard.Formats, Before) << int(behaviour);
    }
}

TEST(PlaceText, TheTextReplacesEverythingOnSuccess)
{
    FakeClipboard clipboard(FakeClipboard::SetTextDoes::Work);
    clipboard.Formats = Before;
    PlaceText(clipboard, Table);
    EXPECT_EQ(clipboard.Formats,
              (std::map<QString, QByteArray>{{QStringLiteral("text/plain"), Table.toUtf8()}}));
    EXPECT_EQ(clipboard.Restores, 0);
}

TEST(SystemClipboard, SavesAndRestoresEveryFormat)
{
    QClipboard* system = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("vorher"));
    data->setData(QStringLiteral("application/x-kalvo-test"), "\x01\x02");
    system->setMimeData(data);
    SystemClipboard clipboard;
    std::unique_ptr<QMimeData> saved = clipboard.Save();
    clipboard.SetText(Table);
    ASSERT_EQ(system->text(), Table);
    clipboard.Restore(std::move(saved));
    EXPECT_EQ(system->text(), u"vorher");
    EXPECT_EQ(system->mimeData()->data(QStringLiteral("application/x-kalvo-test")),
              QByteArray("\x01\x02"));
}

} // namespace
