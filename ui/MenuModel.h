// A popup menu built from its item table, keeping the table's depth-first order for the
// shortcut keys.
#pragma once

#include "core/StateCatalogue.h"

#include <QMenu>

#include <functional>
#include <span>
#include <vector>

namespace kalvo {

class ItemTableMenu : public QMenu
{
    Q_OBJECT

public:
    ItemTableMenu(QStringView name, std::span<const MenuItemSpec> items, QWidget* parent);

    std::span<const MenuItemSpec> Items() const { return m_items; }
    QAction* Item(QStringView name) const;
    QAction* ItemAt(int index) const { return m_actions[static_cast<std::size_t>(index)]; }

    // The first item, depth first and hidden ones included, that carries shortCut; -1 if none.
    int FindShortCut(ShortCutValue shortCut) const { return FindShortCutItem(m_items, shortCut); }
    // Whether the item and the submenu that holds it are enabled.
    bool ItemUsable(int index) const;

    // Runs when an item is chosen, by mouse, menu key or shortcut.
    std::function<void(const MenuItemSpec& item)> OnItemClick;

private:
    std::span<const MenuItemSpec> m_items;
    std::vector<QAction*> m_actions;
    std::vector<QMenu*> m_submenus; // the submenu of each item (nullptr at top level)
};

} // namespace kalvo
