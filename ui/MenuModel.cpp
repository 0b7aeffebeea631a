/*
 * Builds a QMenu tree from a flat item table, in which each item's Depth tells which open submenu
 * takes it. For each table index it keeps one action and the submenu holding that action. ItemAt,
 * ItemUsable and FindShortCut all work by table index and therefore line up with the table. A
 * chosen command item calls OnItemClick with its table entry.
 */
#include "MenuModel.h"

namespace kalvo {

ItemTableMenu::ItemTableMenu(QStringView name, std::span<const MenuItemSpec> items, QWidget* parent)
    : QMenu(parent), m_items(items)
{
    setObjectName(name.toString());
    std::vector<QMenu*> menus{this}; // the menu at each depth
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemSpec& item = items[i];
        // menus[d] takes items of depth d, and the table must not skip a depth. For Submenu(0),
        // A(1), B(0): the stack becomes {this, sub}, A goes into sub, then the resize drops sub
        // and B goes into this.
        menus.resize(static_cast<std::size_t>(item.Depth) + 1);
        QMenu* menu = menus.back();
        QAction* action = nullptr;
        if (item.Command == MenuCommand::Separator) {
            action = menu->addSeparator();
        } else if (item.Command == MenuCommand::Submenu) {
            QMenu* submenu = menu->addMenu(item.Caption.toString());
            submenu->setObjectName(item.Name.toString());
            // The submenu's own action stands for the item, so name, data, enabled and visible
            // below apply to its entry.
            action = submenu->menuAction();
            menus.push_back(submenu);
        } else {
            QString caption = item.Caption.toString();
            // The shortcut is shown after a tab, in German; the window matches the keys itself.
            if (const QString keys = ShortCutToText(item.ShortCut); !keys.isEmpty())
                caption += u'\t' + keys;
            action = menu->addAction(caption);
            // Qt flips the check mark before triggered, so the handlers read the new state.
            action->setCheckable(item.Command == MenuCommand::Ontop ||
                                 item.Command == MenuCommand::Tooltips ||
                                 item.Command == MenuCommand::Gross);
            // The index is captured and the span does not own the table, so the table must outlive
            // the menu. OnItemClick is read only when the item fires, so it may be set after
            // construction.
            connect(action, &QAction::triggered, this, [this, i] {
                if (OnItemClick)
                    OnItemClick(m_items[i]);
            });
        }
        action->setObjectName(item.Name.toString());
        action->setData(item.Tag);
        action->setEnabled(item.EnabledAtCreation);
        action->setVisible(item.Visible);
        m_actions.push_back(action);
        // nullptr marks a top-level item, and this vector stays parallel to m_actions.
        m_submenus.push_back(menu == this ? nullptr : menu);
    }
}

QAction* ItemTableMenu::Item(QStringView name) const
{
    // Returns the first action with that name, in table order; a submenu's entry is found through
    // its action.
    for (QAction* action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

bool ItemTableMenu::ItemUsable(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    // An invisible item reports itself disabled; what counts is the item's own enabled state.
    const auto enabled = [](const QAction* a) { return a->isVisible() ? a->isEnabled() : true; };
    // The index is not checked, so it must be valid. Only the nearest holding submenu is
    // consulted, not the menus above it.
    return enabled(m_actions[i]) && (!m_submenus[i] || m_submenus[i]->isEnabled());
}

} // namespace kalvo
