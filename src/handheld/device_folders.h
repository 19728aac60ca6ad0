// Where each device stands: a folder (a mounted device or a shared folder)
// named by a registry value of ours, by default a folder under the program
// folder. A missing folder means that no such device is connected.
#pragma once

#include "platform/devices/palm_desktop.h"

#include <QString>
#include <QtGlobal>

// The registry value naming the device's folder ("DeviceFolderPocketPC" and
// so on); empty for the Laptop, whose folder the user chooses each time.
QString DeviceFolderValueName(quint8 device);
// The folder of the device: the registry value when it is set, else
// program folder + "/Devices/" + the device's name ("P800", "PocketPC",
// "Palm", "Nokia"); empty for the Laptop.
QString DeviceFolder(quint8 device);
// The Palm's install aide and HotSync status over the Palm's folder.
platform::PalmDesktop& PalmOfDevice();
