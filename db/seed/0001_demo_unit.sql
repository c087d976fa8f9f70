-- A consolidating unit to log on to in a new installation. No user here: the program asks for the
-- administrator's password at first start.
INSERT INTO public.dmdv (ma_dv2, ma_sdvsdns, ma_tinh, ten_cq1, ten_cq2, ten_cq1e, ten_cq2e)
VALUES ('DEMO', '1000001', '00',
        'ỦY BAN NHÂN DÂN TỈNH MẪU',
        'SỞ GIÁO DỤC VÀ ĐÀO TẠO TỈNH MẪU',
        'People''s Committee of Mau Province',
        'Department of Education and Training of Mau Province')
ON CONFLICT (ma_dv2) DO NOTHING;
