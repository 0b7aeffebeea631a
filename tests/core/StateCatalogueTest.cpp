/*
 * Checks the fixed StateCatalogue table, the two menu layouts and the German shortcut text.
 * OptionsMenu() and StateMenu() return flat sequences of MenuItemSpec in which Depth marks
 * nesting. The tests find an item's position in that sequence with FindShortCutItem and then look
 * up its parent with ParentItem. Rates, currency labels, flag hints and menu tags are compared
 * against the values laid down here.
 */
#include "core/StateCatalogue.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kalvo;

namespace {

TEST(StateCatalogue, RowsAreNumberedAndUseEachFlagOnce)
{
    std::set<QString> flags;
    // Each row's Index equals its position, and only EuroState has no rate. The flag bitmap names
    // must be 30 distinct values.
    for (int i = 0; i < StateCount; ++i) {
        EXPECT_EQ(StateCatalogue[i].Index, i);
        EXPECT_EQ(StateCatalogue[i].HasRate, i != EuroState);
        flags.insert(StateCatalogue[i].FlagBitmap.toString());
    }
    EXPECT_EQ(flags.size(), 30u);
    EXPECT_TRUE(flags.contains(QStringLiteral("BITMAP_1")));
    EXPECT_TRUE(flags.contains(QStringLiteral("BITMAP_30")));
}

TEST(StateCatalogue, ListedAndAppliedRatesDifferOnlyForEstlandAndSchweiz)
{
    for (const auto& row : StateCatalogue) {
        if (!row.HasRate)
            continue;
        // Takes the last word of the list text and drops its trailing '%', so "Österreich - 20%"
        // gives "20", which parses to 20.
        const auto listed = row.ListText.mid(row.ListText.lastIndexOf(u' ') + 1).chopped(1);
        const double listedRate = listed.toDouble();
        // Estland (row 5) applies 22 and Schweiz (row 23) applies 7.7, unlike their listed rates.
        // Every other row must apply exactly what it lists.
        const double applied = row.Index == 5 ? 22.0 : row.Index == 23 ? 7.7 : listedRate;
        EXPECT_EQ(row.Rate, applied) << row.ListText.toString().toStdString();
    }
    EXPECT_EQ(StateCatalogue[17].CurrencyLabel, u"NKK");
    EXPECT_EQ(StateCatalogue[2].CurrencyLabel, u"BGL");
    EXPECT_EQ(StateCatalogue[19].ListText, u"Österreich - 20%");
    EXPECT_EQ(StateCatalogue[24].FlagHint, u"Slowakische Republik");
}

// Collects, in menu order, the names of the items at exactly the given depth. Depth 0 gives the
// top level and depth 1 gives submenu entries.
QStringList Names(std::span<const MenuItemSpec> menu, int depth)
{
    QStringList names;
    for (const auto& item : menu) {
        if (item.Depth == depth)
            names << item.Name.toString();
    }
    return names;
}

TEST(OptionsMenu, TopLevelItemsInOrder)
{
    EXPECT_EQ(Names(OptionsMenu(), 0).join(u' '),
              u"Hilfe1 Ontop1 Tooltips1 gross Europa1 zeilj Tabdruck1 Tabschen1 letzte1 Zwisch1 "
              u"N2 ber1 N1 raus");
    const auto menu = OptionsMenu();
    // The four table commands start disabled, and every other item starts enabled.
    EXPECT_FALSE(menu[4].Visible);
    for (const auto& item : menu) {
        const bool tableCommand = item.Name == u"Tabdruck1" || item.Name == u"Tabschen1" ||
                                  item.Name == u"letzte1" || item.Name == u"Zwisch1";
        EXPECT_EQ(item.EnabledAtCreation, !tableCommand) << item.Name.toString().toStdString();
    }
    // The Alt+F4 text appears only in the caption, so the item carries no shortcut of its own.
    EXPECT_EQ(menu.back().Caption, u"Sch&ließen\tAlt+F4");
    EXPECT_EQ(menu.back().ShortCut, scNone);
}

TEST(OptionsMenu, TheStaatSubmenuHolds28StatesWithOesterreichBeforePolen)
{
    const QStringList names = Names(OptionsMenu(), 1);
    // The Staat submenu leaves out Bulgarien and Rumänien, which only the state menu holds.
    // Österreich comes directly before Polen, not in alphabetical order.
    ASSERT_EQ(names.size(), 28);
    EXPECT_EQ(names.first(), u"EUROPA2");
    EXPECT_EQ(names.last(), u"Zypern1");
    EXPECT_FALSE(names.join(u' ').contains(u"Bulgarien"));
    EXPECT_FALSE(names.join(u' ').contains(u"Rumnien"));
    EXPECT_EQ(names.indexOf(u"sterreich1") + 1, names.indexOf(u"Polen1"));
    // Tags as laid out; a renamed or missing item fails rather than passes unchecked.
    const struct
    {
        const char16_t* Name;
        int Tag;
    } tags[] = {{u"sterreich1", 13}, {u"Spanien1", 17}, {u"Estland1", 0}};
    const auto menu = OptionsMenu();
    for (const auto& t : tags) {
        const auto item = std::find_if(menu.begin(), menu.end(), [&](const MenuItemSpec& i) {
            return i.Name == QStringView(t.Name);
        });
        ASSERT_NE(item, menu.end()) << QString::fromUtf16(t.Name).toStdString();
        EXPECT_EQ(item->Tag, t.Tag) << QString::fromUtf16(t.Name).toStdString();
    }
}

TEST(StateMenu, HoldsAll30)
{
    const QStringList names = Names(StateMenu(), 0);
    ASSERT_EQ(names.size(), 30);
    // Bulgarien comes right after Belgien2 and Rumänien after Portugal2. Every item selects a
    // state and has tag 0.
    EXPECT_EQ(names.indexOf(u"Belgien2") + 1, names.indexOf(u"Bulgarien"));
    EXPECT_EQ(names.indexOf(u"Portugal2") + 1, names.indexOf(u"Rumnien"));
    EXPECT_EQ(names.indexOf(u"sterreich2") + 1, names.indexOf(u"Polen2"));
    for (const auto& item : StateMenu()) {
        EXPECT_EQ(item.Command, MenuCommand::SelectState);
        EXPECT_EQ(item.Tag, 0);
    }
}

TEST(OptionsMenu, TheFirstItemWithAShortcutWins)
{
    const auto menu = OptionsMenu();
    // FindShortCutItem returns the index of the first item in menu order whose shortcut equals the
    // key, or -1 if none has it. Ctrl+Shift+C finds nothing, because the modifiers must match
    // exactly.
    const struct
    {
        ShortCutValue Key;
        const char16_t* Item; // nullptr: no item, the key goes on
    } cases[] = {
        {Ctrl('C'), u"Schweiz1"},      {Ctrl('A'), u"sterreich1"},
        {Ctrl('Z'), u"Zypern1"},       {Alt('L'), u"Lettland1"}, // before "Tabelle &löschen"
        {Alt('T'), u"Litauen1"},       {ShortCut('L', scCtrl | scAlt), u"letzte1"},
        {Ctrl('Y'), u"Zwisch1"},       {ShortCut(vk::F8), u"Tabdruck1"},
        {ShortCut(vk::F12), u"gross"}, {Ctrl('E'), u"EUROPA2"},
        {Alt('B'), nullptr}, // Bulgarien is only in the state menu
        {Alt('R'), nullptr},           {ShortCut(vk::F2), nullptr},
        {ShortCut(vk::F5), nullptr},   {ShortCut('C', scCtrl | scShift), nullptr},
        {Ctrl('V'), nullptr},
    };
    for (const auto& c : cases) {
        const int found = FindShortCutItem(menu, c.Key);
        if (!c.Item) {
            EXPECT_EQ(found, -1) << c.Key;
        } else {
            ASSERT_GE(found, 0) << c.Key;
            EXPECT_EQ(menu[found].Name, QStringView(c.Item));
        }
    }
    const int schweiz = FindShortCutItem(menu, Ctrl('C'));
    // Schweiz1 sits under Europa1, and a top-level item such as Tabdruck1 has no parent (-1).
    EXPECT_EQ(menu[ParentItem(menu, schweiz)].Name, u"Europa1");
    EXPECT_EQ(ParentItem(menu, FindShortCutItem(menu, ShortCut(vk::F8))), -1);
    // The item's State field must be the catalogue row of Schweiz.
    EXPECT_EQ(menu[schweiz].State, 23);
}

TEST(ShortCutToText, GermanModifierNames)
{
    EXPECT_EQ(ShortCutToText(ShortCut('L', scCtrl | scAlt)), u"Strg+Alt+L");
    // Modifier names are written in the fixed order Umsch, Strg, Alt, whatever order the flags
    // were combined in. scNone gives an empty string.
    EXPECT_EQ(ShortCutToText(ShortCut('X', scShift | scCtrl)), u"Umsch+Strg+X");
    EXPECT_EQ(ShortCutToText(Alt('B')), u"Alt+B");
    EXPECT_EQ(ShortCutToText(ShortCut(vk::F12)), u"F12");
    EXPECT_EQ(ShortCutToText(scNone), u"");
}

} // namespace
