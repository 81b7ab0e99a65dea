[playlist]
File1=/musik/a.mp3
Title1=A
Length1=60
NumberOfEntries=1
Version=2
