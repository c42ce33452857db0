// An underlined blue caption with a link cursor; a click opens a topic of the program's help.
#pragma once

#include <QLabel>
#include <QString>

#include <functional>

class CStaticLink : public QLabel {
    Q_OBJECT
public:
    /// The help command that opens a topic by its id.
    static constexpr int HH_HELP_CONTEXT = 15;
    /// Opens help topic `topic` with `command`; the program's help file by default.
    using HelpOpener = std::function<void(int topic, int command)>;

    explicit CStaticLink(QWidget* parent = nullptr);

    /// Replaces the help opener (null: the program's); for tests.
    static void SetHelpOpener(HelpOpener opener);

    /// The text the link stands for (the window text when empty).
    QString m_link;
    /// How often the link was followed: above 0 it shows purple.
    int m_nVisited = 0;
    /// The help topic, 0 for none.
    int m_nHelpTopic = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    bool m_bCursorLoaded = false;
};
