-- The report catalogue rows of the approval notices (group 50), each with its workbook template of the XLS
-- folder. A row already present is kept. The lines the notices total are in the settlement templates: 09 of
-- B013QT (0023), 35 of B062BH (0025).
INSERT INTO kveth.baocao (rid, pid, rname, used, dv, rtitle, rtitle2, reporttmp, reporttmp2, mau_bc, mau_so, xls, id)
VALUES
    (150016, 50, 'Thông báo phê duyệt quyết toán chi nguồn kinh phí hoạt động thường xuyên (B01.1/BCQT)', 1, 1,
     'Thông báo phê duyệt quyết toán', NULL, NULL, NULL, 'B011QT', 'B01.1/BCQT', 'tbdqt.xlsx', 150016),
    (150017, 50, 'Thông báo phê duyệt quyết toán chi nguồn kinh phí khác (B01.8/BCQT)', 1, 1,
     'Thông báo phê duyệt quyết toán', NULL, NULL, NULL, 'B018QT', 'B01.8/BCQT', 'tbdqt5.xlsx', 150017),
    (150018, 50, 'Thông báo phê duyệt quyết toán chi nguồn phí, lệ phí (B01.4/BCQT)', 1, 1,
     'Thông báo phê duyệt quyết toán', NULL, NULL, NULL, 'B014QT', 'B01.4/BCQT', 'tbdqt6.xlsx', 150018),
    (150019, 50, 'Thông báo phê duyệt quyết toán chi kinh phí hoạt động nghiệp vụ (mật phí) (B01.3/BCQT)', 1, 1,
     'Thông báo phê duyệt quyết toán', NULL, NULL, NULL, 'B013QT', 'B01.3/BCQT', 'tbdqt4.xlsx', 150019),
    (150021, 50, 'Thông báo phê duyệt quyết toán kinh phí chi chế độ BHXH (B06/BHXH)', 1, 1,
     'Thông báo phê duyệt quyết toán', NULL, NULL, NULL, 'B06H1', 'B06/BHXH', 'tbdqtb06bh.xlsx', 150021),
    (150022, 50, 'Thông báo phê duyệt quyết toán kinh phí chi quản lý BHXH (B06.1/BHXH)', 1, 1,
     'Thông báo phê duyệt quyết toán', NULL, NULL, NULL, 'B061BH', 'B06.1/BHXH', 'tbdqtb061bh.xlsx', 150022),
    (150023, 50, 'Thông báo phê duyệt quyết toán chi khám bệnh, chữa bệnh bảo hiểm y tế (B06.2/BHXH)', 1, 1,
     'Thông báo phê duyệt quyết toán', NULL, NULL, NULL, 'B062BH', 'B06.2/BHXH', 'tbdqtb062bh.xlsx', 150023)
ON CONFLICT (rid) DO NOTHING;
