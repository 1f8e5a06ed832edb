program generated.
TABLES: DD03L, DD04T, ZCLUSTDATA, ZCLUSTKEY, TFDIR, DFIES.
FORM getdata tables datatab structure zqdtab1024.
  field-symbols <fs>.
DATA : BEGIN OF ITAB_FIELDS OCCURS 10.
  INCLUDE STRUCTURE RFC_FIELDS.
DATA : END OF ITAB_FIELDS.
DATA : TAB_LENGTH LIKE RFC_FIELDS-INTLENGTH.
DATA : NAME LIKE DD03L-TABNAME.
DATA : ROLLNAME LIKE DD03L-ROLLNAME, DDTEXT LIKE DD04T-DDTEXT.
DATA : CLUSTNAME LIKE DD03L-TABNAME.
DATA : NKEYFIELDS TYPE I.
data: begin of ln_hdrd,
  dbname like zclustdata-dbname,
  relid like zclustdata-relid,
  piecename like zclustdata-piecename,
  piececlass like zclustdata-piececlass,
  reftab like zclustdata-reftab,
  reffield like zclustdata-reffield,
  nkey like nkeyfields,
end of ln_hdrd.
data: begin of ln_clk,
  name like zclustkey-keyname,
  text like dfies-fieldtext,
  type like dfies-inttype,
  ilen like dfies-intlen,
  '0',
end of ln_clk.
data: begin of ln_cld,
  name like dfies-fieldname,
  text like dfies-fieldtext,
  type like dfies-inttype,
  ilen like dfies-intlen,
  '0',
end of ln_cld.
CLUSTNAME = 'RESULTS'.
SELECT SINGLE * FROM ZCLUSTDATA WHERE DISPNAME EQ CLUSTNAME.
if sy-subrc ne 0. raise z_kvr_object_not_found. endif.
ln_hdrd-dbname = zclustdata-dbname.
ln_hdrd-relid = zclustdata-relid.
ln_hdrd-piecename = zclustdata-piecename.
ln_hdrd-piececlass = zclustdata-piececlass.
ln_hdrd-reftab = zclustdata-reftab.
ln_hdrd-reffield = zclustdata-reffield.
select count(*) into NKEYFIELDS from zclustkey where dbname = 
  zclustdata-dbname and relid = zclustdata-relid.
if NKEYFIELDS EQ 0. raise kvr_object_not_found. endif.
ln_hdrd-nkey = NKEYFIELDS.
perform append_data tables datatab using ln_hdrd.
select * from zclustkey where dbname = zclustdata-dbname and
  relid = zclustdata-relid order by keynum.
  ln_clk-name = zclustkey-keyname.
  if zclustkey-reftabname ne space.
    CALL 'C_DD_READ_FIELD'
      ID 'TYPE' FIELD 'X'
      ID 'TABNAME' FIELD zclustkey-reftabname
      ID 'FIELDNAME' FIELD zclustkey-fieldname
      ID 'LANGUAGE' FIELD SY-LANGU.
  else.
    dfies-inttype = zclustkey-inttype.
    dfies-intlen = zclustkey-intlen.
    dfies-fieldtext = space.
  endif.
  ln_clk-text = dfies-fieldtext.
  ln_clk-type = dfies-inttype.
  ln_clk-ilen = dfies-intlen.
  perform append_data tables datatab using ln_clk.
endselect.
.
IF SY-SUBRC = 1.
  RAISE KVR_OBJECT_NOT_FOUND.
ENDIF.
select single * from tfdir where funcname = 'Z_QDL_CHECK_TABSEC'.
if sy-subrc eq 0.
  call function 'Z_QDL_CHECK_TABSEC'
    exporting qdtabname = name
    exceptions kvr_security_error.
  if sy-subrc NE 0. raise KVR_SECURITY_ERROR. endif.
endif.
if zclustdata-piececlass EQ 'B'.
  refresh ITAB_FIELDS.
  if zclustdata-reftab EQ SPACE.
    ln_cld-name = zclustdata-dispname.
    ln_cld-text = zclustdata-dispname.
    ln_cld-type = zclustdata-inttype.
    ln_cld-ilen = zclustdata-intlen.
    perform append_data tables datatab using ln_cld.
  else.
    CALL 'C_DD_READ_FIELD'
      ID 'TYPE' FIELD 'X'
      ID 'TABNAME' FIELD zclustdata-reftab
      ID 'FIELDNAME' FIELD zclustdata-reffield
      ID 'LANGUAGE' FIELD SY-LANGU.
    ln_cld-name = dfies-fieldname.
    ln_cld-text = dfies-fieldtext.
    if dfies-datatype = 'CURR'.
      ln_cld-type = '$'.
    else.
      ln_cld-type = dfies-inttype.
    endif.
    ln_cld-ilen = dfies-intlen.
    perform append_data tables datatab using ln_cld.
  endif.
else.
  CALL FUNCTION 'RFC_GET_STRUCTURE_DEFINITION'
    EXPORTING TABNAME = ZCLUSTDATA-reftab
    IMPORTING TABLENGTH = TAB_LENGTH
    TABLES FIELDS = ITAB_FIELDS
    EXCEPTIONS TABLE_NOT_ACTIVE = 1.
  if sy-subrc ne 0. raise kvr_object_not_found. endif.
  LOOP AT ITAB_FIELDS.
    CALL 'C_DD_READ_FIELD'
      ID 'TYPE' FIELD 'X'
      ID 'TABNAME' FIELD zclustdata-reftab
      ID 'FIELDNAME' FIELD itab_fields-fieldname
      ID 'LANGUAGE' FIELD SY-LANGU.
    ln_cld-name = dfies-fieldname.
    ln_cld-text = dfies-fieldtext.
    if dfies-datatype = 'CURR'.
      ln_cld-type = '$'.
    else.
      ln_cld-type = dfies-inttype.
    endif.
    ln_cld-ilen = dfies-intlen.
    perform append_data tables datatab using ln_cld.
  endloop.
endif.
append datatab.ENDFORM.
 
form append_data tables dt structure zqdtab1024 using ln.
  statics: index type i value 1.
  data: len(11) type n, buffer(1024),
        width type i, tot type i.
  field-symbols: <f>.
  do.
    assign component sy-index of structure ln to <f>.
    if sy-subrc <> 0. exit. endif.
    buffer = <f>.
    shift buffer left deleting leading space.
    len = strlen( buffer ).
    shift len left deleting leading '0'.
    width = strlen( len ) + 2 + len.
    tot = index + width.
    if tot > 1024 and index > 1.
      append dt.
      clear dt.
      index = 1.
    endif.
    concatenate dt-text len ':' buffer ':' into dt-text.
    index = index + width.
  enddo.
endform.
