// The Audio page: the playlist and its preview player.
#include "app/configform.h"

#include <QListWidget>

namespace tlm {

void TConfigForm::buildAudioPage()
{
    AudioBox = new QListWidget(AudioTab);
    AudioBox->setObjectName(QStringLiteral("AudioBox"));
    AudioBox->setGeometry(24, 40, 305, 161);
    AudioBox->setEnabled(false);
}

void TConfigForm::AudioBoxChange()
{
    m_model.AudioCurrent = AudioBox->currentRow() < 0 ? 0 : AudioBox->currentRow();
}

} // namespace tlm
