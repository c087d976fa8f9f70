-- What the national unit list records of a unit besides its names: the consolidating unit that created it
-- through its catalogue of subordinate units (whose row it then is to keep), and its superior, to whom the
-- unit's deposits that name no receiving unit go. Listing a unit in a catalogue of units changes neither.
ALTER TABLE public.dmdv ADD COLUMN ma_dvtao varchar(30), ADD COLUMN ma_cq1 varchar(30);
COMMENT ON COLUMN public.dmdv.ma_dvtao IS
    'Đơn vị tổng hợp đã tạo đơn vị này trong danh mục đơn vị cấp dưới của mình: chỉ đơn vị đó sửa được dòng này; NULL: chỉ người quản trị của cả hệ thống';
COMMENT ON COLUMN public.dmdv.ma_cq1 IS
    'Mã cơ quan cấp trên: đơn vị tổng hợp nhận báo cáo đơn vị gửi mà không ghi đơn vị nhận; NULL: không gửi cho đơn vị nào';

-- Units keep their deposits' road: the superior of a unit is the one consolidating unit whose catalogue lists
-- it now, as deposits were addressed until now; a unit listed by several or by none has none.
UPDATE public.dmdv d
   SET ma_cq1 = l.ma_dv2
  FROM (SELECT ma_hieu, min(ma_dv2) AS ma_dv2 FROM kveth.dmdv GROUP BY ma_hieu
        HAVING count(DISTINCT ma_dv2) = 1) l
 WHERE l.ma_hieu = d.ma_dv2 AND l.ma_dv2 <> d.ma_dv2;
