-- The templates of the B06/BHXH family and of B07/BCQT part II. Only what the editors, reports and notices
-- need is known here: the funds used and put up for settlement with the lines that total them (line 35 in
-- B06.2, whose notice reads it), the benefit lines of B06 part II (its notice sums the detail lines 'C'), and
-- the kinds of revenue owed in B07 part II. The other lines of the official forms, and the cumulative lines
-- (ma_nam, ma_ps, ma_truoc) that "Chuyển số lũy kế" of B06 part I follows, are not there (README). B07 part I
-- takes its lines from the revenue items, not from a template.
INSERT INTO kveth.dmmaubc_d (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, congthuc) VALUES
    ('B06H1', '01', '1', 'Kinh phí năm trước chuyển sang', '01', '1', 'C', NULL),
    ('B06H1', '02', '2', 'Kinh phí nhận trong năm', '02', '1', 'C', NULL),
    ('B06H1', '03', '3', 'Tổng số kinh phí được sử dụng (03=01+02)', '03', '1', 'K', '+01;+02;'),
    ('B06H1', '09', '4', 'Kinh phí đã sử dụng đề nghị quyết toán', '09', '1', 'C', NULL),
    ('B06H1', '40', '5', 'Kinh phí còn lại (40=03-09)', '40', '1', 'K', '+03;-09;'),
    ('B061BH', '01', '1', 'Kinh phí năm trước chuyển sang', '01', '1', 'C', NULL),
    ('B061BH', '02', '2', 'Kinh phí nhận trong năm', '02', '1', 'C', NULL),
    ('B061BH', '03', '3', 'Tổng số kinh phí được sử dụng (03=01+02)', '03', '1', 'K', '+01;+02;'),
    ('B061BH', '09', '4', 'Kinh phí đã sử dụng đề nghị quyết toán', '09', '1', 'C', NULL),
    ('B061BH', '40', '5', 'Kinh phí còn lại (40=03-09)', '40', '1', 'K', '+03;-09;'),
    ('B062BH', '01', '1', 'Kinh phí năm trước chuyển sang', '01', '1', 'C', NULL),
    ('B062BH', '02', '2', 'Kinh phí nhận trong năm', '02', '1', 'C', NULL),
    ('B062BH', '03', '3', 'Tổng số kinh phí được sử dụng (03=01+02)', '03', '1', 'K', '+01;+02;'),
    ('B062BH', '35', '4', 'Kinh phí đã sử dụng đề nghị quyết toán', '35', '1', 'C', NULL),
    ('B062BH', '40', '5', 'Kinh phí còn lại (40=03-35)', '40', '1', 'K', '+03;-35;'),
    ('B06H2', '01', NULL, 'Tổng số (01=02+03+04)', '01', '1', 'K', '+02;+03;+04;'),
    ('B06H2', '02', '1', 'Chế độ ốm đau', '02', '1', 'C', NULL),
    ('B06H2', '03', '2', 'Chế độ thai sản', '03', '1', 'C', NULL),
    ('B06H2', '04', '3', 'Dưỡng sức, phục hồi sức khỏe', '04', '1', 'C', NULL),
    ('B072QT', '01', '1', 'Phí', '01', '1', 'C', NULL),
    ('B072QT', '02', '2', 'Lệ phí', '02', '1', 'C', NULL),
    ('B072QT', '03', '3', 'Thu khác', '03', '1', 'C', NULL);
