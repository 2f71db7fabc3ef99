#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "platform/filedialog.h"

#include <QWidget>

class QPlainTextEdit;

namespace tlm {

// The File page: opening, saving and listing design files.
class TFilePage : public QWidget {
    Q_OBJECT
public:
    TFilePage(TDesignModel& model, TDesignList& designList, TFileDialog& openDialog,
              TFileDialog& saveDialog, QWidget* parent = nullptr);

    void LoadFileBtnClick();
    void SaveFileBtnClick();
    // Shows the design as "S&ave" would write it.
    void FileTabEnter();

Q_SIGNALS:
    // "&Load" chose a design file; the main window reads it.
    void openRequested(const QString& path);

private:
    TDesignModel& m_model;
    TDesignList& m_designList;
    TFileDialog& m_openDialog;
    TFileDialog& m_saveDialog;
    QPlainTextEdit* m_memo = nullptr;
};

} // namespace tlm
