// The workflow step buttons of the panel: a face-coloured tile with a double frame, a 19 × 19
// step picture and an orange caption. Nothing is drawn until the picture is loaded.
#pragma once

#include <QImage>
#include <QPushButton>
#include <QString>

class CMainPanelButton : public QPushButton {
    Q_OBJECT
public:
    explicit CMainPanelButton(QWidget* parent = nullptr) : QPushButton(parent) { }

    /// Loads the step picture `bitmapId` (white is its transparent colour) and the caption
    /// `stringId`; false when there is no such picture.
    bool LoadBitmaps(int bitmapId, int stringId);
    [[nodiscard]] const QString& caption() const { return m_strCaption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;
    QString m_strCaption;
};
