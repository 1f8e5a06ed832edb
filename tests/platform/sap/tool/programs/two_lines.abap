* Two output lines, the second from a system field.
REPORT zrfctest.
FORM getdata TABLES datatab STRUCTURE zqdtab1024.
  datatab-text = '3:ABC:'.
  APPEND datatab.
  datatab-text = sy-langu.
  APPEND datatab.
ENDFORM.
