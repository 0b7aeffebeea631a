/*
 * Gives screen readers a view of the main window through a factory installed into Qt's
 * accessibility layer. The form lists only those children not marked hidden, and the side panel
 * reports itself off screen when it is clipped away. Tab bars and menus expose their tabs and
 * actions as child interfaces, and the spin arrows offer step actions. InstallFormAccessibility
 * must run before Qt first asks for these objects' interfaces, because Qt keeps an interface once
 * it has made one. HideFromScreenReaders sets the property that the form's child list filters on.
 * AnnounceRow and AnnounceShown send change events for table rows and shown or hidden widgets.
 */
#include "Accessibility.h"

#include "Controls.h"
#include "TForm1.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

namespace kalvo {

namespace {

// Dynamic property written by HideFromScreenReaders and read by Hidden. Only its truth value
// matters, so a widget without the property counts as visible.
const char* const HiddenProperty = "kalvoHiddenFromScreenReaders";

// Hidden is true only for an interface backed by a QObject whose property is set. A null
// interface, or one without an object such as a tab, is never hidden.
bool Hidden(const QAccessibleInterface* child)
{
    const QObject* object = child ? child->object() : nullptr;
    return object && object->property(HiddenProperty).toBool();
}

// A caption as it reads: "&&" is one ampersand, a single "&" marks the access key.
QString WithoutAccessKey(const QString& caption)
{
    // Every '&' that is not the last character is dropped and the character after it is kept as it
    // is. "Sa&ve" gives "Save", "A&&B" gives "A&B", and a trailing "&" stays.
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

// Only the control that has the keyboard focus is focused; a widget that hands its focus to
// another one (the tab control to its tab bar) is not.
QAccessible::State OwnFocusOnly(QAccessible::State state, const QWidget* widget)
{
    // Replaces Qt's focus flag with a direct comparison against the focus widget. A widget whose
    // focus proxy holds the focus therefore reports itself unfocused.
    state.focused = QApplication::focusWidget() == widget;
    return state;
}

// The main window: a frame, whose children are the controls a user works with.
class FormAccessible : public QAccessibleWidget
{
public:
    // The children Qt would list are filtered by Children. Count, lookup and index all recompute
    // that same list, so they agree with each other.
    explicit FormAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}

    int childCount() const override { return int(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> children = Children();
        return index >= 0 && index < children.size() ? children[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Returns the index in the filtered list, or -1 for a hidden or foreign child. The
        // const_cast only fits QList::indexOf's element type.
        return int(Children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }
    QAccessible::State state() const override
    {
        return OwnFocusOnly(QAccessibleWidget::state(), widget());
    }

private:
    QList<QAccessibleInterface*> Children() const
    {
        QList<QAccessibleInterface*> children;
        // Walks Qt's children in order, so the filtered order follows Qt's. With three children
        // and the second one hidden, child(1) is Qt's third child.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child && !Hidden(child))
                children << child;
        }
        return children;
    }
};

// The side panel: off the screen while the collapsed window leaves it outside its client area.
class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(QWidget* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}

    QAccessible::State state() const override
    {
        // Places the panel's rectangle in window coordinates. If it shares no pixel with the
        // window, the panel is marked offscreen. Example: a panel at x 200 in a window 200 wide,
        // whose rect ends at x 199.
        QAccessible::State state = OwnFocusOnly(QAccessibleWidget::state(), widget());
        const QWidget* window = widget()->window();
        const QRect placed(widget()->mapTo(window, QPoint(0, 0)), widget()->size());
        if (!window->rect().intersects(placed))
            state.offscreen = true;
        return state;
    }
};

// One tab of a tab bar. The current tab is selected; the focus belongs to the tab bar.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Not tied to a QObject, so object() is null. The guarded bar pointer and the index are
    // rechecked on each call, so a tab turns invalid once its bar is gone or its index reaches the
    // bar's count.
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name: {
            const QString name = m_bar->accessibleTabName(m_index);
            // An accessible tab name set on the bar wins. Otherwise the name is the tab text
            // without its access-key marker.
            return name.isEmpty() ? WithoutAccessKey(m_bar->tabText(m_index)) : name;
        }
        case QAccessible::Accelerator:
            // The Alt sequence Qt derives from the '&' in the tab text, or empty when the text has
            // none.
            return QKeySequence::mnemonic(m_bar->tabText(m_index))
                .toString(QKeySequence::NativeText);
        case QAccessible::Description:
            return m_bar->tabToolTip(m_index);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Starts from the bar's state so that the whole bar's visibility and disabling carry over.
        // Focus is then cleared because the bar, not the tab, holds it.
        state = QAccessible::queryAccessibleInterface(m_bar.data())->state();
        state.focused = false;
        state.selectable = true;
        state.selected = m_bar->currentIndex() == m_index;
        if (!m_bar->isTabVisible(m_index))
            state.invisible = true;
        if (!m_bar->isTabEnabled(m_index))
            state.disabled = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Exposes only the action interface, which carries the press action.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        // Press makes the tab current, as a click would. Other action names, and presses on
        // invalid tabs, do nothing.
        if (isValid() && action == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Index() const { return m_index; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// The tab bar: its tabs, then its own child widgets (the scroll buttons).
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    // Tab interfaces are registered with QAccessible and kept per index for this interface's
    // lifetime, so they are deleted here by id.
    ~TabBarAccessible()
    {
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Tabs take indices 0 to count-1, and Qt's widget children follow, shifted by count. With
    // three tabs, child 4 is Qt's widget child 1.
    int childCount() const override { return Bar()->count() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index >= Bar()->count())
            return QAccessibleWidget::child(index - Bar()->count());
        // value() gives 0 for an index not seen yet, and 0 counts as no interface. The first
        // request creates and registers the tab interface; later requests return the same one.
        if (const QAccessible::Id id = m_tabs.value(index))
            return QAccessible::accessibleInterface(id);
        auto* tab = new TabAccessible(Bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A tab is recognised by its role and parent rather than by its object, because tabs have
        // none. Qt's own children keep their offset past the tabs.
        if (child && child->role() == QAccessible::PageTab && child->parent() == this)
            return static_cast<const TabAccessible*>(child)->Index();
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : Bar()->count() + index;
    }
    QString text(QAccessible::Text type) const override
    {
        // A bar with no name of its own takes its current tab's name. With no current tab (index
        // -1), child returns null and the default text stays.
        if (type == QAccessible::Name && QAccessibleWidget::text(type).isEmpty()) {
            if (QAccessibleInterface* current = child(Bar()->currentIndex()))
                return current->text(type);
        }
        return QAccessibleWidget::text(type);
    }
    QAccessible::State state() const override
    {
        return OwnFocusOnly(QAccessibleWidget::state(), widget());
    }

private:
    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }

    mutable QHash<int, QAccessible::Id> m_tabs;
};

// The spin button: it never takes the focus, but a screen reader can step the rate with it.
class SpinAccessible : public QAccessibleWidget
{
public:
    explicit SpinAccessible(SpinArrows* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& action) override
    {
        // Only the increase and decrease action names step the rate; any other name is ignored.
        const bool up = action == increaseAction();
        if (!up && action != decreaseAction())
            return;
        // Later, so that a message box cannot hold the screen reader's request open.
        auto* spin = static_cast<SpinArrows*>(widget());
        // The spin widget is the timer's context object, so the queued step is dropped if the
        // widget is destroyed first.
        QTimer::singleShot(0, spin, [spin, up] { spin->StepArrow(up); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A menu item: its caption without the shortcut that the menu shows after a tab; that shortcut
// (or the action's own) is the item's key binding.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Bound to a QAction rather than a widget. The menu holding the action is looked up on each
    // call through Owner.
    explicit MenuItemAccessible(QAction* action) : m_action(action) {}

    bool isValid() const override { return m_action && Owner(); }
    QObject* object() const override { return m_action; }
    QWindow* window() const override
    {
        QWidget* owner = Owner();
        return owner ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The only thing hit-tested is the submenu; a point outside it, or an item without a
        // submenu, gives null.
        QAccessibleInterface* submenu = child(0);
        return submenu && submenu->rect().contains(x, y) ? submenu : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(Owner());
    }
    QAccessibleInterface* child(int index) const override
    {
        // An item with a submenu has that menu as its single child, at index 0. This matches
        // MenuAccessible::parent.
        return index == 0 && m_action->menu()
                   ? QAccessible::queryAccessibleInterface(m_action->menu())
                   : nullptr;
    }
    int childCount() const override { return m_action->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
    }
    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            return WithoutAccessKey(Caption());
        case QAccessible::Accelerator:
            return ShortCut();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QMenu* menu = Owner();
        if (!menu)
            return {};
        // actionGeometry is in menu coordinates, so its corner is mapped to the screen.
        const QRect item = menu->actionGeometry(m_action);
        return QRect(menu->mapToGlobal(item.topLeft()), item.size());
    }
    // An on/off item is a check box: Qt's bridge knows no check menu item and does not pass the
    // checkable state on, so the role says it.
    QAccessible::Role role() const override
    {
        if (m_action->isSeparator())
            return QAccessible::Separator;
        return m_action->isCheckable() ? QAccessible::CheckBox : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu* menu = Owner();
        // The item is invisible when no menu owns it, when that menu is closed, or when the action
        // itself is hidden.
        if (!menu || !menu->isVisible() || !m_action->isVisible())
            state.invisible = true;
        // The highlighted item of the menu is reported as the focused one.
        if (menu && menu->activeAction() == m_action)
            state.focused = true;
        // Separators report as disabled, so they are never offered as targets.
        if (m_action->isSeparator() || !m_action->isEnabled())
            state.disabled = true;
        if (m_action->isCheckable())
            state.checkable = true;
        if (m_action->isChecked())
            state.checked = true;
        if (m_action->menu())
            state.hasPopup = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (m_action->isSeparator())
            return {};
        // An item with a submenu offers only the show-menu action; a separator offers no action at
        // all.
        if (m_action->menu())
            return {showMenuAction()};
        return {pressAction()};
    }
    void doAction(const QString& action) override
    {
        // Disabled items ignore every action.
        if (!m_action->isEnabled())
            return;
        if (action == pressAction()) {
            m_action->trigger();
        } else if (action == showMenuAction()) {
            // Show-menu highlights this item in its owning menu.
            if (QMenu* menu = Owner())
                menu->setActiveAction(m_action);
        }
    }
    // The access key inside the menu, no path, the shortcut: the usual form of a key binding.
    QStringList keyBindingsForAction(const QString&) const override
    {
        // "&Copy\tCtrl+C" without a shortcut of its own gives {"c", "", "Ctrl+C"}. The key is the
        // mnemonic's key without Alt, lower-cased, and the middle entry is the empty path.
        const QString shortCut = ShortCut();
        const QKeySequence mnemonic = QKeySequence::mnemonic(Caption());
        const QString key =
            mnemonic.isEmpty() ? QString() : QKeySequence(mnemonic[0].key()).toString().toLower();
        if (key.isEmpty() && shortCut.isEmpty())
            return {};
        return {key, QString(), shortCut};
    }

private:
    // Returns the first QMenu among the objects the action is added to, or null when the action is
    // in no menu.
    QMenu* Owner() const
    {
        if (!m_action)
            return nullptr;
        for (QObject* object : m_action->associatedObjects()) {
            if (auto* menu = qobject_cast<QMenu*>(object))
                return menu;
        }
        return nullptr;
    }
    // Caption is the text up to the first tab, or the whole text when there is no tab.
    QString Caption() const { return m_action->text().section(u'\t', 0, 0); }
    QString ShortCut() const
    {
        // The action's own shortcut wins. Otherwise the shortcut is everything after the first tab
        // of the text, which is empty when there is no tab.
        if (!m_action->shortcut().isEmpty())
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return m_action->text().section(u'\t', 1);
    }

    QPointer<QAction> m_action;
};

// A popup menu: its items are its actions. A menu without a name of its own is the context menu.
class MenuAccessible : public QAccessibleWidget
{
public:
    // Every action is a child, separators included. Each child's interface comes from the factory
    // as a MenuItemAccessible.
    explicit MenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    int childCount() const override { return int(Menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> actions = Menu()->actions();
        return index >= 0 && index < actions.size()
                   ? QAccessible::queryAccessibleInterface(actions[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // An interface whose object is not an action gives null, which is not in the action list,
        // so the result is -1.
        return child ? int(Menu()->actions().indexOf(qobject_cast<QAction*>(child->object()))) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* action = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(x, y)));
        // Separators are skipped at a point so that hit tests land only on items.
        return action && !action->isSeparator() ? QAccessible::queryAccessibleInterface(action)
                                                : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        // A submenu belongs to its item in the menu above.
        for (QObject* object : Menu()->menuAction()->associatedObjects()) {
            if (qobject_cast<QMenu*>(object))
                return QAccessible::queryAccessibleInterface(Menu()->menuAction());
        }
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        // A menu with neither an accessible name nor a title gets the context-menu name.
        if (type == QAccessible::Name && text.isEmpty()) {
            text = WithoutAccessKey(Menu()->title());
            if (text.isEmpty())
                text = QStringLiteral("Kontextmenü");
        }
        return text;
    }

private:
    QMenu* Menu() const { return static_cast<QMenu*>(widget()); }
};

// Qt asks each installed factory with the class name and the object. A null result leaves the
// object to Qt's other factories and defaults. Actions get an item only when some QMenu holds
// them; other actions return null.
QAccessibleInterface* FormFactory(const QString&, QObject* object)
{
    if (!object)
        return nullptr;
    if (auto* action = qobject_cast<QAction*>(object)) {
        for (QObject* associated : action->associatedObjects()) {
            if (qobject_cast<QMenu*>(associated))
                return new MenuItemAccessible(action);
        }
        return nullptr;
    }
    if (auto* menu = qobject_cast<QMenu*>(object))
        return new MenuAccessible(menu);
    if (auto* form = qobject_cast<TForm1*>(object))
        return new FormAccessible(form);
    if (auto* panel = qobject_cast<FixedTabHeightTabWidget*>(object))
        return new PanelAccessible(panel);
    if (auto* bar = qobject_cast<QTabBar*>(object))
        return new TabBarAccessible(bar);
    if (auto* spin = qobject_cast<SpinArrows*>(object))
        return new SpinAccessible(spin);
    if (auto* image = qobject_cast<PixelArtImage*>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void InstallFormAccessibility()
{
    // The static initializer runs once, so repeated calls install the factory only once. Q_UNUSED
    // only silences the unused-variable warning.
    static const bool installed = [] {
        QAccessible::installFactory(FormFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void HideFromScreenReaders(QWidget* widget)
{
    // Only the form's own child list reads this property, and it rereads it on each query. Setting
    // it later therefore takes effect on the next listing.
    widget->setProperty(HiddenProperty, true);
}

void AnnounceRow(QAbstractItemView* view, int row, bool inserted)
{
    // Nothing is announced unless the view exposes a table interface and the row lies within its
    // current rows. For an insert, the row must therefore already be in the model.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    if (!cells || row < 0 || row >= cells->rowCount())
        return;
    // Each cell is a child of the table: a new row brings new children, a row written over
    // renames its cells.
    for (int column = 0; column < cells->columnCount(); ++column) {
        if (QAccessibleInterface* cell = cells->cellAt(row, column)) {
            QAccessibleEvent event(cell, inserted ? QAccessible::ObjectCreated
                                                  : QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

// Sends ObjectShow or ObjectHide as the caller says. The widget's actual visibility is not
// checked.
void AnnounceShown(QWidget* widget, bool shown)
{
    QAccessibleEvent event(widget, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

} // namespace kalvo
