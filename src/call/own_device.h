#pragma once

#include <QString>

// Names of this computer's own audio devices, as the call shows them.
namespace OwnDevice {

// The built-in output, in the interface language.
QString speaker();
// The built-in microphone, in every language.
QString microphone();

} // namespace OwnDevice
