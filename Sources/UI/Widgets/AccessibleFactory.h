#pragma once

#include <QAccessible>
#include <QObject>

// Makes `Interface` the accessibility interface of every widget of the classes `Widgets`, once
// per process however many widgets ask: each class's constructor calls install(). Qt asks a
// factory with the name of the object's own class, then with its base classes' names; the match
// is on each class's own name, so a subclass of one of them keeps its own interface.
template <typename Interface, typename... Widgets>
class AccessibleFactory {
    static_assert(sizeof...(Widgets) > 0);
    static_assert((QtPrivate::HasQ_OBJECT_Macro<Widgets>::Value && ...),
                  "the class needs Q_OBJECT, or Qt asks with the name of its base class");

public:
    static void install()
    {
        static const bool installed = [] {
            QAccessible::installFactory(&make);
            return true;
        }();
        Q_UNUSED(installed);
    }

private:
    static QAccessibleInterface *make(const QString &className, QObject *object)
    {
        if (!object || !object->isWidgetType())
            return nullptr;
        QAccessibleInterface *made = nullptr;
        ((made = made ? made : makeFor<Widgets>(className, object)), ...);
        return made;
    }

    template <typename Widget>
    static QAccessibleInterface *makeFor(const QString &className, QObject *object)
    {
        if (className != QLatin1String(Widget::staticMetaObject.className()))
            return nullptr;
        return new Interface(static_cast<Widget *>(object));
    }
};
