-- @name ReceiveCheckAccounts: collects the sending unit's accounts that need a standard account
-- @menu htchuyendulieuKVEClick
SELECT expdv.pchecknottk(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveCheckClassifications: collects the sending unit's classifications that need a standard one
-- @menu htchuyendulieuKVEClick
SELECT expdv.pchecknotlk(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveCheckItems: collects the sending unit's expense items that need a standard item
-- @menu htchuyendulieuKVEClick
SELECT expdv.pchecknotmuc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveStandardiseAccounts: rewrites the sending unit's trial balance with the standard accounts
-- @menu htchuyendulieuKVEClick
SELECT expdv.pchuantk(:pma_dv2, :pma_dv, :pnam) AS rcc

-- @name ReceiveStandardiseClassifications: rewrites the sending unit's settlement reports with the standard classifications
-- @menu htchuyendulieuKVEClick
SELECT expdv.pchuanlk(:pma_dv2, :pma_dv, :pnam) AS rcc

-- @name ReceiveStandardiseItems: rewrites the sending unit's F01-01 with the standard items
-- @menu htchuyendulieuKVEClick
SELECT expdv.pchuanmuc(:pma_dv2, :pma_dv, :pnam) AS rcc

-- @name ReceiveTrialBalance: receives the sending unit's trial balance
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhancdtk(:pma_dv2, :pnam, :pqui, :pma_dv) AS rcc

-- @name ReceiveB01tc: receives the sending unit's B01/BCTC
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb01tc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveB02tc: receives the sending unit's B02/BCTC
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb02tc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveB03tc: receives the sending unit's B03a/BCTC
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb03tc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveB03btc: receives the sending unit's B03b/BCTC
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb03btc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveB04tc: receives the sending unit's B04/BCTC
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb04tc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveB04atc: receives the sending unit's B04a/BCTC
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb04atc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveB05tc: receives the sending unit's B05/BCTC
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb05tc(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveB01qt: receives the sending unit's B01/BCQT
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanb01qt(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveF0101qt: receives the sending unit's F01-01/BCQT
-- @menu htchuyendulieuKVEClick
SELECT kveth.pnhanf0101qt(:pma_dv2, :pnam, :pma_dv) AS rcc

-- @name ReceiveMergedCodes: the sending unit's codes that the receipt just made summed on one standard code
-- @menu htchuyendulieuKVEClick
SELECT ma_bc, loai_ma, ma_chuan, ma_goc FROM tmpnhangop ORDER BY loai_ma, ma_chuan

-- @name ReceiveClassificationMap: the sending unit's classification map set of the year
-- @menu htchuyendulieuKVEClick
SELECT * FROM expdv.lk_map WHERE ma_dv2 = :pma_dv2 AND ma_dv = :pma_dv AND nam = :pnam ORDER BY ma_hieu_dv

-- @name ReceiveAccountMap: the sending unit's account map set of the year, standard names from the working unit's chart
-- @menu htchuyendulieuKVEClick
SELECT m.*, t.ten_hieu AS ten_chuan
FROM expdv.tk_map m
LEFT JOIN kveth.dmtk t ON t.ma_dv2 = :pma_dv2 AND t.nam = m.nam AND t.ma_hieu = m.ma_chuan
WHERE m.ma_dv2 = :pma_dv2 AND m.ma_dv = :pma_dv AND m.nam = :pnam ORDER BY m.ma_hieu_dv

-- @name ReceiveItemMap: the sending unit's expense-item map set of the year, standard names from the working unit's items
-- @menu htchuyendulieuKVEClick
SELECT m.*, i.ten_hieu AS ten_chuan
FROM expdv.muc_map m
LEFT JOIN kveth.dmmucchi i ON i.ma_dv2 = :pma_dv2 AND i.nam = m.nam AND i.ma_hieu = m.ma_chuan
WHERE m.ma_dv2 = :pma_dv2 AND m.ma_dv = :pma_dv AND m.nam = :pnam ORDER BY m.ma_hieu_dv

-- @table expdv.lk_map
-- @table expdv.tk_map
-- @table expdv.muc_map

-- @name DataCheckList: failed checks of the stored statements of the working unit's subordinates
-- @menu KiemTraSL
SELECT * FROM kveth.fn_kiemtra_bctc_th2_ext(:pnam, :pma_dv2, :pma_dv) ORDER BY ma_dv, ma_bc_trai, ma_ct_trai

-- @name DataCheckImportedB01tc: the unit's rows sent to the working unit in the B01/BCTC import table, any year
SELECT count(*) AS sl FROM expdv.eb01tc WHERE ma_dv2 = :pma_dv2 AND ma_dv = :pma_dv

-- @name DataCheckImportedB02tc: the unit's rows sent to the working unit in the B02/BCTC import table, any year
SELECT count(*) AS sl FROM expdv.eb02tc WHERE ma_dv2 = :pma_dv2 AND ma_dv = :pma_dv

-- @name DataCheckImportedB03atc: the unit's rows sent to the working unit in the B03a/BCTC import table, any year
SELECT count(*) AS sl FROM expdv.eb03atc WHERE ma_dv2 = :pma_dv2 AND ma_dv = :pma_dv

-- @name DataCheckImportedB04tc: the unit's rows sent to the working unit in the B04/BCTC import table, any year
SELECT count(*) AS sl FROM expdv.eb04tc WHERE ma_dv2 = :pma_dv2 AND ma_dv = :pma_dv

-- @name DataCheckImportedB05tc: the unit's rows sent to the working unit in the B05/BCTC import table, any year
SELECT count(*) AS sl FROM expdv.eb05tc WHERE ma_dv2 = :pma_dv2 AND ma_dv = :pma_dv
