// The splash shown over the main window when it is created, for 1250 ms whatever the user does.
#pragma once

#include <QPixmap>
#include <QWidget>

class CTAVSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 1250;

    /// Whether the next ShowSplashScreen shows one.
    static void EnableSplashScreen(bool enable);
    /// Shows the splash over `parent` when enabled and none is up.
    static void ShowSplashScreen(QWidget* parent);
    /// The splash while it is up, else null.
    [[nodiscard]] static CTAVSplashWnd* Current();

    ~CTAVSplashWnd() override;
    /// Closes the splash and repaints the main window.
    void HideSplashScreen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CTAVSplashWnd(QWidget* parent);
    [[nodiscard]] static QPixmap splashImage();

    QWidget* m_pOwner;
    QPixmap m_bitmap;
};
