REPORT zrfctest.
FORM getdata TABLES datatab STRUCTURE zqdtab1024.
  DO.
  ENDDO.
ENDFORM.
