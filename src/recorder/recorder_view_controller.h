#pragma once

// Placeholder: the recorder is being filled in; the tab rule only needs isRecording.
#include "platform/view_controller.h"

namespace recorder {

class RecorderViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit RecorderViewController(QObject* parent = nullptr) : platform::ViewController(parent) {}
    bool isRecording = false;
};

} // namespace recorder
