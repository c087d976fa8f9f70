/*
 * Puts the settlement profiles into the program's registry, then ties menu handlers to the
 * launcher forms that start a report. A row gives the handler name, the launcher form, and where
 * needed the report code and a caption; the form name is the first half of a profile id in
 * settlementprofiles.cpp. Several rows can lead to one form, and the report code then tells the
 * reports apart. All rows share one factory, because the differences between reports lie in the
 * profile and not in the launcher class.
 */
#include "settlementcommands.h"

#include "profileregistry.h"
#include "settlementprofiles.h"
#include "statementcommands.h"
#include "tsettlementlauncher.h"

// A report code used in a row has to be the maBc of the form's profile or one of its otherCodes.
// TvB06BH0Form, for example, is bound three times, with B06H1 (its own code), B061BH and B062BH
// (its other codes). The two rows without a code belong to profiles that list no other codes. A
// new report therefore needs its code in the profile as well as a row here.
void RegisterSettlementCommands(CommandRegistry& commands) {
    AddSettlementProfiles(ProfileRegistry::Program());
    RegisterLauncherCommands(
        commands,
        {{"dxBarButton63Click", "TvB0QT0Form", "B011QT"},
         {"dxBarButton64Click", "TVB0QTP20Form", "B011QT"},
         {"dxBarButton83Click", "TvB0QT0Form", "B011AQT", "Nhập Báo cáo B01.1a/BCQT - Phần I"},
         {"dxBarButton84Click", "TVB012QTP20Form", "B011AQT"},
         {"dxBarButton80Click", "TVB013P10Form", "B013QT", nullptr, true},
         {"dxBarButton67Click", "TVB014P10Form", "B014QT", nullptr, true},
         {"vB014a1Click", "TVB014P10Form", "B0141QT", nullptr, true},
         {"dxBarButton68Click", "TVB014P20Form", "B014QT", nullptr, true},
         {"vB014a2Click", "TVB014P20Form", "B0141QT", nullptr, true},
         {"dxBarButton69Click", "TvB0QT0Form", "B015QT",
          "Báo cáo quyết toán chi hoạt động từ nguồn kinh phí địa phương (B01.5/BCQT-Phần I)"},
         {"vB015a1Click", "TvB0QT0Form", "B015AQT",
          "Báo cáo quyết toán chi hoạt động từ nguồn kinh phí địa phương (B01.5a/BCQT-Phần I)"},
         {"dxBarButton70Click", "TVB0QTP20Form", "B015QT",
          "Báo cáo quyết toán chi hoạt động từ nguồn kinh phí địa phương (B01.5/BCQT-Phần II)"},
         {"vB015a2Click", "TVB0QTP20Form", "B015AQT",
          "Báo cáo quyết toán chi hoạt động từ nguồn kinh phí địa phương (B01.5a/BCQT-Phần II)"},
         {"dxBarButton71Click", "TVB018P10Form", "B018QT", nullptr, true},
         {"vB018a1Click", "TVB018P10Form", "B018AQT", nullptr, true},
         {"dxBarButton72Click", "TVB018P20Form", "B018QT", nullptr, true},
         {"vB018a2Click", "TVB018P20Form", "B018AQT", nullptr, true},
         {"dxBarButton81Click", "TvB0QT0Form", "B019QT",
          "Báo cáo quyết toán chi hoạt động khác được để lại (B01.9/BCQT-Phần I)"},
         {"vB019a1Click", "TvB0QT0Form", "B0191QT",
          "Báo cáo quyết toán chi hoạt động khác được để lại (B01.9a/BCQT-Phần I)"},
         {"dxBarButton82Click", "TVB0QTP20Form", "B019QT",
          "Báo cáo quyết toán chi hoạt động khác được để lại (B01.9/BCQT-Phần II)"},
         {"vB019a2Click", "TVB0QTP20Form", "B0191QT",
          "Báo cáo quyết toán chi hoạt động khác được để lại (B01.9a/BCQT-Phần II)"},
         {"dxBarButton46Click", "TvB01QT0Form", nullptr, nullptr, true},
         {"dxBarButton47Click", "TvF0101QT0Form", nullptr, nullptr, true},
         {"dxBarButton73Click", "TvB06BH0Form", "B06H1", nullptr, true},
         {"dxBarButton74Click", "TvB06BH20Form", "B06H2", nullptr, true},
         {"dxBarButton75Click", "TvB06BH0Form", "B061BH", "Nhập Báo cáo B06.1/BHXH - Phần I"},
         {"dxBarButton76Click", "TVB061BH20Form", "B061BH2"},
         {"dxBarButton77Click", "TvB06BH0Form", "B062BH", "Nhập Báo cáo B06.2/BHXH"},
         {"dxBarButton78Click", "TVB071QT0Form", "B071QT"},
         {"dxBarButton79Click", "TVB072QT0Form", "B072QT"}},
        [](const StatementProfile& profile, QWidget* owner) {
            // Each call makes a new launcher for the profile it is given and hands ownership to
            // the caller through the unique_ptr. Nothing is captured, so the factory depends on no
            // state of this function.
            return std::make_unique<TSettlementLauncher>(profile, owner);
        });
}
