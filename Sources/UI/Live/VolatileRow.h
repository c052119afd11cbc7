#pragma once

#include "UI/Live/LiveRows.h"

#include <QWidget>

class PaletteLabel;
class PulseDot;

// One channel's unfinished line: its tag when both channels are heard, the
// partial text with a pulsing dot, and under it the draft translation ("≈ " and
// the draft) when there is one.
class VolatileRow : public QWidget {
    Q_OBJECT

public:
    VolatileRow(const LiveRows::VolatileEntry &entry, double textScale, QWidget *parent = nullptr);

    const LiveRows::VolatileEntry &entry() const { return m_entry; }
    void setEntry(const LiveRows::VolatileEntry &entry);
    void setTextScale(double scale);

    PaletteLabel *tag() const { return m_tag; }
    PaletteLabel *text() const { return m_text; }
    PaletteLabel *draft() const { return m_draft; }

private:
    void applyFonts();

    LiveRows::VolatileEntry m_entry;
    double m_scale;
    PaletteLabel *m_tag;
    PaletteLabel *m_text;
    PulseDot *m_dot;
    PaletteLabel *m_draft;
};
