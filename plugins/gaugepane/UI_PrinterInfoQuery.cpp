// The query of one refresh, run on the worker thread into the worker's own result.
#include "plugins/gaugepane/PrinterInfoProgressHandler.h"
#include "plugins/gaugepane/PrinterInfoThread.h"
#include "plugins/gaugepane/UI_PrinterInfo.h"
#include "velmorra/Localization.h"
#include "velmorra/ServerDevice.h"
#include "velmorra/ServerInfo.h"
#include "velmorra/Velmorra.h"

#include <memory>

namespace {

enum : UInt32 { kStepProcessingStatus = 8 };

// The device with its trays and colorants loaded; null when the server has none or fetching
// failed.
ServerDevice* LoadedDevice(Velmorra& server) {
    ServerInfo* info = server.GetServerInfoObject();
    if (info == nullptr || !info->GetPrettyNames() || info->CountPrettyNames() <= 0) {
        return nullptr;
    }
    if (Localization* localization = server.GetLocalizationObject()) {
        if (localization->OpenSession(0) == 0) {
            localization->CacheStrings();
        }
    }
    ServerDevice* device = info->FetchDeviceInfo(0);
    return device != nullptr && device->IsLoaded() ? device : nullptr;
}

void ReadDevice(ServerDevice& device, PrinterInfoResult& result) {
    device.GetMessages(result.status, sizeof result.status, result.error, sizeof result.error);
    result.trayCount = 0;
    for (int32_t i = 0; i < device.GetTrayCount() && result.trayCount < kMaxInfoTrays; ++i) {
        UI_PrinterInfo::DumpTrayInfo(result, device.GetTrayInfo(i), result.trayCount);
        ++result.trayCount;
    }
    result.tonerCount = 0;
    for (int32_t i = 0; i < device.GetColorCount() && result.tonerCount < kMaxInfoToners; ++i) {
        UI_PrinterInfo::DumpColorInfo(result, device.GetColorInfo(i), result.tonerCount);
        ++result.tonerCount;
    }
}

} // namespace

void UI_PrinterInfo::QueryVelmorra(const char* host, PrinterInfoResult& result,
                                   QueryConnection& connection,
                                   PrinterInfoProgressHandler* progress) {
    auto server = std::make_unique<Velmorra>(host, 0);
    // The connection is deleted on every path, after the canceller has let go of it.
    struct Release {
        QueryConnection& link;
        ~Release() { link.Detach(); }
    } release{connection};
    if (!connection.Attach(server.get()) || !server->ConnectToServer(false, false)) {
        return;
    }
    result.connected = true;
    if (progress != nullptr) {
        progress->updateProgress(kStepProcessingStatus);
    }
    server->GetLanguages();
    server->GetEncodings();
    // The data is read when the device has it loaded; only a failed fetch ends the query early.
    if (ServerDevice* device = LoadedDevice(*server)) {
        ReadDevice(*device, result);
    }
}

void UI_PrinterInfo::DumpTrayInfo(PrinterInfoResult& result, const TrayInfo* tray, int32_t index) {
    if (tray != nullptr && index >= 0 && index < kMaxInfoTrays) {
        result.trays[size_t(index)] = MakeTrayRecord(*tray, index);
    }
}

void UI_PrinterInfo::DumpColorInfo(PrinterInfoResult& result, const DeviceColorInfo* color,
                                   int32_t index) {
    if (color != nullptr && index >= 0 && index < kMaxInfoToners) {
        result.toners[size_t(index)] = MakeTonerRecord(*color);
    }
}
