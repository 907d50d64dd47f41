{ The suite's host as its Delphi programmers write one, for the tests under
  Wine; built with Free Pascal in Delphi mode, whose i386-win32 run-time
  catches Windows exceptions through real SEH frames as Delphi's does.

  It keeps Delphi's floating-point settings (x87 $1332, MXCSR $1900), loads
  the module by its full path with a plain LoadLibrary, finds the four exports
  by their plain names and calls each inside try ... except, reading the
  module's message from the exception record (code $E1520101: a PWideChar and
  its ANSI text). A register call passes junk wherever Delphi would leave it:
  the ignored arguments and the bytes of EDX above a Boolean's DL. After every
  step it checks that ESP, EBX, ESI, EDI and EBP survived the call, the control
  words are Delphi's with nothing pending, and the thread locale, the current
  folder and the DPI awareness are as they were; a window of its own, with a
  timer, must stay usable throughout (its messages go on being handled while
  the module's modal window runs).

  Usage: r101-pascal-host DLL STEP...   (DLL: a full path)
  Steps: exports, load, sync=FILE, company=N, modal, modeless (opens R101 with
  Pascal's own call, runs its own message loop until the window shows and
  closes it), modeless-inf (a modeless window made to divide by zero inside
  Qt, through messages the host's loop dispatches), preload=FILE (loads
  another DLL into the process first), shots=FOLDER (opens R101 modeless and
  saves images of the parameter window, the preview (Ctrl+I) and the print
  dialog (the preview's Alt+I) as FOLDER\*.bmp, taken from the screen),
  libexit, unload, fails=TEXT (the next step must fail with the module's
  exception, its message containing TEXT).
  Prints one line per step; exit status 0 when every check held. }
program PascalHost;

{$mode delphi}
{$asmmode intel}
{$apptype console}

uses
  Windows, Messages, SysUtils;

const
  R101ErrorCode = $E1520101;
  DelphiX87 = $1332;
  DelphiMXCSR = $1900;
  ReportCaption = 'R101 - Resumo Desclassifica';
  { Delphi leaves these wherever a register argument is not set by the call. }
  JunkEAX = $CAFE0000;
  JunkAboveDL = $A5A5A500;
  JunkECX = $77777777;
  WM_DPICHANGED = $02E0;
  WM_DPICHANGED_AFTERPARENT = $02E3;

type
  { The exports the compiler calls itself, declared as the suite declares
  them; DBSyncXE, SetEmpresa and the modal report go through CallRegister and
  CallStdcallDouble, which emit the same instructions and watch the
  callee-saved registers. }
  TExRelatorio = procedure(AOwner: Pointer; Modal: Boolean); register;
  TLibExit = procedure; cdecl;

  TGetThreadDpiAwarenessContext = function: THandle; stdcall;
  TGetAwarenessFromDpiAwarenessContext = function(Context: THandle): Integer; stdcall;
  TGetProcessDpiAwareness = function(Process: THandle; out Awareness: Integer): HRESULT; stdcall;
  TIsProcessDPIAware = function: BOOL; stdcall;

  { Free Pascal's Windows unit lacks the export directory. }
  TImageExportDirectory = record
    Characteristics, TimeDateStamp: DWORD;
    MajorVersion, MinorVersion: Word;
    Name, Base, NumberOfFunctions, NumberOfNames: DWORD;
    AddressOfFunctions, AddressOfNames, AddressOfNameOrdinals: DWORD;
  end;
  PImageExportDirectory = ^TImageExportDirectory;

var
  Module: HMODULE;
  Failures: Integer;
  StepName: string;
  HostWindow: HWND;
  HostTicks: Integer;
  HostAnswer: Integer;
  KeptLocale: LCID;
  KeptFolder: string;
  KeptDpi: string;
  SavedESP: LongWord;
  ModalSeen: Boolean;
  CloseTicks: Integer;
  NewDpiRect: TRect;

procedure Fail(const What: string);
begin
  WriteLn('FAIL ', StepName, ': ', What);
  Flush(Output);
  Inc(Failures);
end;

{ ---- calls as Delphi emits them, with the callee-saved registers watched ----
  Each returns a mask of what the callee failed to keep: 1 ESP, 2 EBX, 4 ESI,
  8 EDI, 16 EBP. }

{ The helpers are stdcall and make their own frame, so their arguments lie
  above EBP; Free Pascal warns as it would for a register routine. }
{$warn 7103 off}
function CallRegister(Proc: Pointer; ArgEAX, ArgEDX, ArgECX: LongWord): LongWord; stdcall; assembler; nostackframe;
asm
  push ebp
  mov ebp, esp
  push ebx
  push esi
  push edi
  mov SavedESP, esp
  mov ebx, $0B0B0B0B
  mov esi, $05050505
  mov edi, $0D0D0D0D
  mov eax, [ebp + 12]
  mov edx, [ebp + 16]
  mov ecx, [ebp + 20]
  call dword ptr [ebp + 8]
  xor eax, eax
  cmp esp, SavedESP
  je @esp
  or eax, 1
@esp:
  cmp ebx, $0B0B0B0B
  je @ebx
  or eax, 2
@ebx:
  cmp esi, $05050505
  je @esi
  or eax, 4
@esi:
  cmp edi, $0D0D0D0D
  je @edi
  or eax, 8
@edi:
  mov ecx, SavedESP
  add ecx, 12
  cmp ebp, ecx
  je @ebp
  or eax, 16
@ebp:
  mov esp, SavedESP
  pop edi
  pop esi
  pop ebx
  pop ebp
  ret 16
end;

function CallStdcallDouble(Proc: Pointer; Value: Double): LongWord; stdcall; assembler; nostackframe;
asm
  push ebp
  mov ebp, esp
  push ebx
  push esi
  push edi
  mov SavedESP, esp
  mov ebx, $0B0B0B0B
  mov esi, $05050505
  mov edi, $0D0D0D0D
  push dword ptr [ebp + 16]
  push dword ptr [ebp + 12]
  call dword ptr [ebp + 8]
  xor eax, eax
  cmp esp, SavedESP
  je @esp
  or eax, 1
@esp:
  cmp ebx, $0B0B0B0B
  je @ebx
  or eax, 2
@ebx:
  cmp esi, $05050505
  je @esi
  or eax, 4
@esi:
  cmp edi, $0D0D0D0D
  je @edi
  or eax, 8
@edi:
  mov ecx, SavedESP
  add ecx, 12
  cmp ebp, ecx
  je @ebp
  or eax, 16
@ebp:
  mov esp, SavedESP
  pop edi
  pop esi
  pop ebx
  pop ebp
  ret 12
end;

{$warn 7103 on}

procedure CheckRegisters(Mask: LongWord);
begin
  if Mask and 1 <> 0 then Fail('the stack pointer moved across the call');
  if Mask and 2 <> 0 then Fail('EBX changed across the call');
  if Mask and 4 <> 0 then Fail('ESI changed across the call');
  if Mask and 8 <> 0 then Fail('EDI changed across the call');
  if Mask and 16 <> 0 then Fail('EBP changed across the call');
end;

{ ---- the host's process state ---- }

procedure SetDelphiFloatingPoint;
begin
  asm
    fnclex
  end;
  Set8087CW(DelphiX87);
  SetMXCSR(DelphiMXCSR);
end;

function X87Status: Word; assembler; nostackframe;
asm
  fnstsw ax
end;

function DpiAwareness: string;
var
  User32, ShCore: HMODULE;
  ThreadContext: TGetThreadDpiAwarenessContext;
  FromContext: TGetAwarenessFromDpiAwarenessContext;
  ProcessAwareness: TGetProcessDpiAwareness;
  SystemAware: TIsProcessDPIAware;
  Awareness: Integer;
begin
  User32 := GetModuleHandle('user32.dll');
  SystemAware := GetProcAddress(User32, 'IsProcessDPIAware');
  Result := 'system-aware=' + IntToStr(Ord(SystemAware()));
  ThreadContext := GetProcAddress(User32, 'GetThreadDpiAwarenessContext');
  FromContext := GetProcAddress(User32, 'GetAwarenessFromDpiAwarenessContext');
  if Assigned(ThreadContext) and Assigned(FromContext) then
    Result := Result + ' thread=' + IntToStr(FromContext(ThreadContext())) + ' context=$' +
      IntToHex(ThreadContext(), 8);
  ShCore := LoadLibrary('shcore.dll');
  if ShCore <> 0 then
  begin
    ProcessAwareness := GetProcAddress(ShCore, 'GetProcessDpiAwareness');
    if Assigned(ProcessAwareness) and (ProcessAwareness(0, Awareness) = S_OK) then
      Result := Result + ' process=' + IntToStr(Awareness);
  end;
end;

procedure KeepProcessState;
begin
  KeptLocale := GetThreadLocale;
  KeptFolder := GetCurrentDir;
  KeptDpi := DpiAwareness;
  WriteLn('host: DPI awareness ', KeptDpi, ', folder ', KeptFolder);
end;

procedure CheckProcessState;
var
  Control: Word;
begin
  Control := Get8087CW;
  if Control and $1F3F <> DelphiX87 and $1F3F then
    Fail('x87 control word changed to $' + IntToHex(Control, 4));
  if X87Status and $3F and not Control <> 0 then
    Fail('an unmasked x87 exception is left pending');
  if GetMXCSR and $FFC0 <> DelphiMXCSR then
    Fail('MXCSR changed to $' + IntToHex(GetMXCSR, 4));
  if GetMXCSR and $3F and not (GetMXCSR shr 7) <> 0 then
    Fail('an unmasked SSE exception flag is set');
  if GetThreadLocale <> KeptLocale then
    Fail('thread locale changed');
  if GetCurrentDir <> KeptFolder then
    Fail('current folder changed to ' + GetCurrentDir);
  if DpiAwareness <> KeptDpi then
    Fail('DPI awareness changed from ' + KeptDpi + ' to ' + DpiAwareness);
  if not IsWindow(HostWindow) or not IsWindowEnabled(HostWindow) then
    Fail('the host''s window is gone or disabled');
  HostAnswer := 0;
  SendMessage(HostWindow, WM_USER, 0, 0);
  if HostAnswer <> 1 then
    Fail('the host''s window no longer answers');
end;

{ ---- the host's own window ---- }

function HostWindowProc(Window: HWND; Msg: UINT; WP: WPARAM; LP: LPARAM): LRESULT; stdcall;
begin
  case Msg of
    WM_TIMER: begin Inc(HostTicks); Result := 0; end;
    WM_USER: begin HostAnswer := 1; Result := 0; end;
  else
    Result := DefWindowProc(Window, Msg, WP, LP);
  end;
end;

procedure CreateHostWindow;
var
  WindowClass: TWndClass;
begin
  FillChar(WindowClass, SizeOf(WindowClass), 0);
  WindowClass.lpfnWndProc := @HostWindowProc;
  WindowClass.hInstance := HInstance;
  WindowClass.lpszClassName := 'TSuiteMainForm';
  WindowClass.hbrBackground := GetStockObject(WHITE_BRUSH);
  RegisterClass(WindowClass);
  HostWindow := CreateWindow('TSuiteMainForm', 'Suite', WS_OVERLAPPEDWINDOW or WS_VISIBLE, 10, 10, 300, 200, 0, 0,
    HInstance, nil);
  SetTimer(HostWindow, 1, 50, nil);
end;

{ ---- the module's windows ---- }

var
  FoundReport: HWND;

function FindReport(Window: HWND; Unused: LPARAM): BOOL; stdcall;
var
  Title: array[0..255] of WideChar;
  Process: DWORD;
begin
  Result := True;
  Process := 0;
  GetWindowThreadProcessId(Window, @Process);
  if (Process = GetCurrentProcessId) and IsWindowVisible(Window) and (GetWindowTextW(Window, Title, 256) > 0) and
    (Pos(WideString(ReportCaption), WideString(Title)) = 1) then
  begin
    FoundReport := Window;
    Result := False;
  end;
end;

function VisibleReport: HWND;
begin
  FoundReport := 0;
  EnumWindows(@FindReport, 0);
  Result := FoundReport;
end;

{ The host's message loop, as its main form's; a floating-point trap raised
  inside a dispatched message lands here. }
procedure PumpMessages(Milliseconds: Cardinal);
var
  Msg: TMsg;
  Stop: QWord;
begin
  Stop := GetTickCount64 + Milliseconds;
  while GetTickCount64 < Stop do
  begin
    try
      while PeekMessage(Msg, 0, 0, 0, PM_REMOVE) do
      begin
        TranslateMessage(Msg);
        DispatchMessage(Msg);
      end;
    except
      on E: Exception do
        Fail('the host''s message loop caught ' + E.ClassName + ': ' + E.Message);
    end;
    Sleep(10);
  end;
end;

function WaitForReport: HWND;
var
  Tries: Integer;
begin
  Result := 0;
  for Tries := 1 to 100 do
  begin
    PumpMessages(100);
    Result := VisibleReport;
    if Result <> 0 then
      Exit;
  end;
end;

procedure CloseReport(Window: HWND);
begin
  PostMessage(Window, WM_CLOSE, 0, 0);
  PumpMessages(500);
  if VisibleReport <> 0 then
    Fail('the report window did not close');
end;

{ Runs inside the module's modal loop: the host's window must go on getting
  its messages there; once the report shows, it is closed as the user does. }
procedure CloseModal(Window: HWND; Msg: UINT; Timer: UINT_PTR; Time: DWORD); stdcall;
var
  Report: HWND;
begin
  Report := VisibleReport;
  if Report <> 0 then
  begin
    ModalSeen := True;
    PostMessage(Report, WM_CLOSE, 0, 0);
  end;
  Inc(CloseTicks);
  if (Report <> 0) or (CloseTicks > 600) then
    KillTimer(0, Timer);
end;

{ ---- the steps ---- }

function Exported(const Name: AnsiString): Pointer;
begin
  Result := GetProcAddress(Module, PAnsiChar(Name));
  if Result = nil then
  begin
    WriteLn('FAIL ', Name, ' is not exported');
    Halt(3);
  end;
end;

procedure CheckExportTable;
const
  Plain: array[0..3] of AnsiString = ('DBSyncXE', 'Ex_F_RResumoDesclassificacoesRastreabilidade', 'LibExit',
    'SetEmpresa');
var
  Base: PByte;
  Headers: PImageNtHeaders;
  ExportDir: PImageExportDirectory;
  Names: PDWORD;
  I: Integer;
begin
  Base := PByte(Module);
  Headers := PImageNtHeaders(Base + PImageDosHeader(Base)^.e_lfanew);
  ExportDir := PImageExportDirectory(Base + Headers^.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress);
  if (ExportDir^.NumberOfNames <> 4) or (ExportDir^.NumberOfFunctions <> 4) then
  begin
    Fail('the export table holds other entries than the four exports');
    Exit;
  end;
  Names := PDWORD(Base + ExportDir^.AddressOfNames);
  for I := 0 to 3 do
    if StrComp(PAnsiChar(Base + Names[I]), PAnsiChar(Plain[I])) <> 0 then
      Fail('an export is missing or carries a decorated name');
end;

function ReadText(const Path: string): AnsiString;
var
  F: File;
  Size: Integer;
begin
  AssignFile(F, Path);
  Reset(F, 1);
  Size := FileSize(F);
  if Size > 4096 then
    Size := 4096;
  SetLength(Result, Size);
  if Size > 0 then
    BlockRead(F, Result[1], Size);
  CloseFile(F);
end;

{ ---- images of the module's windows ---- }

{ The window as the screen shows it, as a 24-bit BMP written whole or not at
  all. }
procedure SaveWindowImage(Window: HWND; const Path: string);
var
  Bounds: TRect;
  Width, Height, Stride: Integer;
  ScreenDC, MemoryDC: HDC;
  Bitmap, Previous: HGDIOBJ;
  Info: TBitmapInfo;
  Header: TBitmapFileHeader;
  Pixels: array of Byte;
  F: File;
begin
  GetWindowRect(Window, Bounds);
  Width := Bounds.Right - Bounds.Left;
  Height := Bounds.Bottom - Bounds.Top;
  if (Width <= 0) or (Height <= 0) then
  begin
    Fail('no image of an empty window for ' + Path);
    Exit;
  end;
  ScreenDC := GetDC(0);
  MemoryDC := CreateCompatibleDC(ScreenDC);
  Bitmap := CreateCompatibleBitmap(ScreenDC, Width, Height);
  Previous := SelectObject(MemoryDC, Bitmap);
  BitBlt(MemoryDC, 0, 0, Width, Height, ScreenDC, Bounds.Left, Bounds.Top, SRCCOPY);
  SelectObject(MemoryDC, Previous);
  FillChar(Info, SizeOf(Info), 0);
  Info.bmiHeader.biSize := SizeOf(TBitmapInfoHeader);
  Info.bmiHeader.biWidth := Width;
  Info.bmiHeader.biHeight := Height;
  Info.bmiHeader.biPlanes := 1;
  Info.bmiHeader.biBitCount := 24;
  Info.bmiHeader.biCompression := BI_RGB;
  Stride := (Width * 3 + 3) and not 3;
  SetLength(Pixels, Stride * Height);
  if GetDIBits(MemoryDC, HBITMAP(Bitmap), 0, Height, @Pixels[0], Info, DIB_RGB_COLORS) <> Height then
    Fail('the screen gave no image for ' + Path)
  else
  begin
    FillChar(Header, SizeOf(Header), 0);
    Header.bfType := $4D42;
    Header.bfOffBits := SizeOf(TBitmapFileHeader) + SizeOf(TBitmapInfoHeader);
    Header.bfSize := Header.bfOffBits + Length(Pixels);
    AssignFile(F, Path + '.part');
    Rewrite(F, 1);
    BlockWrite(F, Header, SizeOf(Header));
    BlockWrite(F, Info.bmiHeader, SizeOf(TBitmapInfoHeader));
    BlockWrite(F, Pixels[0], Length(Pixels));
    CloseFile(F);
    DeleteFile(Path);
    if not RenameFile(Path + '.part', Path) then
      Fail('cannot write ' + Path);
  end;
  DeleteObject(Bitmap);
  DeleteDC(MemoryDC);
  ReleaseDC(0, ScreenDC);
end;

procedure PressKeys(Window: HWND; Modifier, Key: Byte);
begin
  SetForegroundWindow(Window);
  keybd_event(Modifier, 0, 0, 0);
  keybd_event(Key, 0, 0, 0);
  keybd_event(Key, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(Modifier, 0, KEYEVENTF_KEYUP, 0);
end;

var
  ShotFolder: string;
  ShotState, ShotTicks: Integer;
  ShotReport, ShotPreview, ShotDialog: HWND;
  FoundOther: HWND;

{ A visible top-level window of this process that is none of the given ones
  (the preview, then the print dialog, open above the report). }
function FindOther(Window: HWND; Unused: LPARAM): BOOL; stdcall;
var
  Process: DWORD;
begin
  Result := True;
  Process := 0;
  GetWindowThreadProcessId(Window, @Process);
  if (Process = GetCurrentProcessId) and IsWindowVisible(Window) and (Window <> HostWindow) and
    (Window <> ShotReport) and (Window <> ShotPreview) and (GetWindowTextLength(Window) > 0) then
  begin
    FoundOther := Window;
    Result := False;
  end;
end;

function OtherWindow: HWND;
begin
  FoundOther := 0;
  EnumWindows(@FindOther, 0);
  Result := FoundOther;
end;

{ Runs inside the module's modal loops (the preview's, the print dialog's):
  each window is let to paint for a second, taken, and the next one opened
  as the user does, until everything is closed again. }
procedure TakeShots(Window: HWND; Msg: UINT; Timer: UINT_PTR; Time: DWORD); stdcall;
begin
  Inc(ShotTicks);
  case ShotState of
    0: begin
         ShotPreview := OtherWindow;
         if ShotPreview <> 0 then
         begin
           ShotState := 1;
           ShotTicks := 0;
         end;
       end;
    1: if ShotTicks >= 4 then
       begin
         SaveWindowImage(ShotPreview, ShotFolder + 'preview.bmp');
         PressKeys(ShotPreview, VK_CONTROL, Ord('P'));
         ShotState := 2;
         ShotTicks := 0;
       end;
    2: begin
         ShotDialog := OtherWindow;
         if ShotDialog <> 0 then
         begin
           ShotState := 3;
           ShotTicks := 0;
         end;
       end;
    3: if ShotTicks >= 4 then
       begin
         SaveWindowImage(ShotDialog, ShotFolder + 'print-dialog.bmp');
         PostMessage(ShotDialog, WM_CLOSE, 0, 0);
         ShotState := 4;
         ShotTicks := 0;
       end;
    4: if not IsWindowVisible(ShotDialog) then
       begin
         PostMessage(ShotPreview, WM_CLOSE, 0, 0);
         ShotState := 5;
       end;
  end;
  if (ShotState <> 5) and (ShotTicks > 120) then
  begin
    Fail('window ' + IntToStr(ShotState) + ' of the screenshots never came or went');
    if ShotDialog <> 0 then PostMessage(ShotDialog, WM_CLOSE, 0, 0);
    if ShotPreview <> 0 then PostMessage(ShotPreview, WM_CLOSE, 0, 0);
    ShotState := 5;
  end;
  if ShotState = 5 then
    KillTimer(0, Timer);
end;

procedure RunScreenshots(const Folder: string);
var
  Waited: Integer;
begin
  ShotFolder := IncludeTrailingPathDelimiter(Folder);
  CheckRegisters(CallRegister(Exported('Ex_F_RResumoDesclassificacoesRastreabilidade'), JunkEAX, JunkAboveDL,
    JunkECX));
  ShotReport := WaitForReport;
  if ShotReport = 0 then
  begin
    Fail('the modeless report window never showed');
    Exit;
  end;
  SetForegroundWindow(ShotReport);
  PumpMessages(1000);
  SaveWindowImage(ShotReport, ShotFolder + 'parameters.bmp');
  ShotState := 0;
  ShotTicks := 0;
  ShotPreview := 0;
  ShotDialog := 0;
  SetTimer(0, 0, 250, @TakeShots);
  { R101 sets no pop-up menu, so Visualiza is reached by its button's mnemonic. }
  PressKeys(ShotReport, VK_MENU, Ord('V'));
  Waited := 0;
  while (ShotState <> 5) and (Waited < 600) do
  begin
    PumpMessages(100);
    Inc(Waited);
  end;
  PumpMessages(500);
  CloseReport(ShotReport);
end;

var
  ConnectionData: AnsiString;

procedure RunModal;
var
  TicksBefore: Integer;
begin
  ModalSeen := False;
  CloseTicks := 0;
  TicksBefore := HostTicks;
  SetTimer(0, 0, 100, @CloseModal);
  CheckRegisters(CallRegister(Exported('Ex_F_RResumoDesclassificacoesRastreabilidade'), JunkEAX,
    JunkAboveDL or 1, JunkECX));
  if not ModalSeen then
    Fail('the modal report window never showed');
  if VisibleReport <> 0 then
    Fail('the modal report window is still there');
  if HostTicks - TicksBefore < 2 then
    Fail('the host''s window got no timer messages during the modal call');
end;

procedure RunModeless;
var
  ExRelatorio: TExRelatorio;
  Report: HWND;
  TicksBefore: Integer;
begin
  { Pascal's own call: the compiler sets DL and leaves the rest of EDX. }
  ExRelatorio := TExRelatorio(Exported('Ex_F_RResumoDesclassificacoesRastreabilidade'));
  ExRelatorio(nil, False);
  Report := WaitForReport;
  if Report = 0 then
  begin
    Fail('the modeless report window never showed');
    Exit;
  end;
  TicksBefore := HostTicks;
  PumpMessages(300);
  if HostTicks = TicksBefore then
    Fail('the host''s window got no timer messages beside the modeless window');
  CloseReport(Report);
end;

{ A DPI change to 0 dpi, then the after-parent notice: Qt divides the window's
  DPI by the saved 0 (an infinity) and scales the geometry by it (an invalid
  conversion). Under Delphi's control words either traps, unless the module
  masks them for every message it handles. }
procedure RunModelessInfinity;
var
  Report: HWND;
begin
  CheckRegisters(CallRegister(Exported('Ex_F_RResumoDesclassificacoesRastreabilidade'), JunkEAX, JunkAboveDL,
    JunkECX));
  Report := WaitForReport;
  if Report = 0 then
  begin
    Fail('the modeless report window never showed');
    Exit;
  end;
  GetWindowRect(Report, NewDpiRect);
  SetDelphiFloatingPoint;
  PostMessage(Report, WM_DPICHANGED, 0, LPARAM(@NewDpiRect));
  PostMessage(Report, WM_DPICHANGED_AFTERPARENT, 0, 0);
  PostMessage(Report, WM_DPICHANGED, MakeLong(96, 96), LPARAM(@NewDpiRect));
  PumpMessages(500);
  if Get8087CW and $1F3F <> DelphiX87 and $1F3F then
    Fail('the host''s loop runs with another x87 control word after the module''s messages');
  if GetMXCSR and $FFC0 <> DelphiMXCSR then
    Fail('the host''s loop runs with another MXCSR after the module''s messages');
  CloseReport(Report);
end;

procedure RunStep(const Dll, Step: string);
begin
  if Step = 'exports' then
    CheckExportTable
  else if Step = 'load' then
  begin
    Module := LoadLibrary(PChar(Dll));
    if Module = 0 then
    begin
      WriteLn('FAIL LoadLibrary ', Dll, ': ', SysErrorMessage(GetLastError), ' (', GetLastError, ')');
      Halt(3);
    end;
  end
  else if Copy(Step, 1, 8) = 'preload=' then
  begin
    if LoadLibrary(PChar(Copy(Step, 9, MaxInt))) = 0 then
      Fail('cannot load ' + Copy(Step, 9, MaxInt));
  end
  else if Copy(Step, 1, 5) = 'sync=' then
  begin
    ConnectionData := ReadText(Copy(Step, 6, MaxInt));
    CheckRegisters(CallRegister(Exported('DBSyncXE'), JunkEAX, JunkECX, LongWord(PAnsiChar(ConnectionData))));
  end
  else if Copy(Step, 1, 8) = 'company=' then
    CheckRegisters(CallStdcallDouble(Exported('SetEmpresa'), StrToFloat(Copy(Step, 9, MaxInt))))
  else if Step = 'modal' then
    RunModal
  else if Step = 'modeless' then
    RunModeless
  else if Step = 'modeless-inf' then
    RunModelessInfinity
  else if Copy(Step, 1, 6) = 'shots=' then
    RunScreenshots(Copy(Step, 7, MaxInt))
  else if Step = 'libexit' then
    TLibExit(Exported('LibExit'))()
  else if Step = 'unload' then
  begin
    if not FreeLibrary(Module) then
      Fail('FreeLibrary failed');
    Module := 0;
    { The module proper goes with r101.dll, and nothing of it may be left to
      run: a window made and destroyed now passes every hook on this thread
      (Windows would call a hook left behind in freed code; Wine survives it). }
    if GetModuleHandle('r101core.dll') <> 0 then
      Fail('r101core.dll stayed loaded after FreeLibrary');
    DestroyWindow(CreateWindow('TSuiteMainForm', 'After', WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, HInstance, nil));
  end
  else
  begin
    WriteLn('FAIL unknown step ', Step);
    Halt(2);
  end;
end;

{ The module's message, as a host's except block reads it: the UTF-16 text
  first, and the ANSI text must say the same in the ANSI code page. }
function MessageOf(const Rec: TExceptionRecord): string;
var
  Wide: PWideChar;
  Ansi: PAnsiChar;
  Expected: array[0..4095] of AnsiChar;
begin
  Result := '';
  if Rec.NumberParameters < 2 then
  begin
    Fail('the module''s exception carries no message');
    Exit;
  end;
  Wide := PWideChar(PtrUInt(Rec.ExceptionInformation[0]));
  Ansi := PAnsiChar(PtrUInt(Rec.ExceptionInformation[1]));
  Result := UTF8Encode(WideString(Wide));
  WideCharToMultiByte(CP_ACP, 0, Wide, -1, Expected, SizeOf(Expected), nil, nil);
  if (Ansi = nil) or (StrComp(Ansi, Expected) <> 0) then
    Fail('the ANSI text differs from the UTF-16 message');
end;

var
  I: Integer;
  ExpectedFailure: string;
  Expecting: Boolean;
  Dll, Caught: string;
begin
  if ParamCount < 2 then
  begin
    WriteLn(ErrOutput, 'usage: r101-pascal-host DLL STEP...');
    Halt(2);
  end;
  Dll := ParamStr(1);
  if ExtractFileDrive(Dll) = '' then
  begin
    WriteLn('FAIL the host loads the module by its full path, not ', Dll);
    Halt(2);
  end;
  CreateHostWindow;
  PumpMessages(100);
  SetDelphiFloatingPoint;
  KeepProcessState;
  Expecting := False;
  for I := 2 to ParamCount do
  begin
    StepName := ParamStr(I);
    if Copy(StepName, 1, 6) = 'fails=' then
    begin
      ExpectedFailure := Copy(StepName, 7, MaxInt);
      Expecting := True;
      Continue;
    end;
    SetDelphiFloatingPoint;
    try
      RunStep(Dll, StepName);
      if Expecting then
        Fail('the call succeeded where an error was expected')
      else
        WriteLn('ok ', StepName);
    except
      on E: EExternalException do
        if E.ExceptionRecord^.ExceptionCode <> R101ErrorCode then
          Fail('unexpected exception ' + E.Message)
        else
        begin
          Caught := MessageOf(E.ExceptionRecord^);
          if not Expecting then
            Fail('unexpected error: ' + Caught)
          else if Pos(ExpectedFailure, Caught) = 0 then
            Fail('the error''s message lacks "' + ExpectedFailure + '": ' + Caught)
          else
            WriteLn('ok ', StepName, ' failed: ', Caught);
        end;
      on E: Exception do
        Fail('unexpected exception ' + E.ClassName + ': ' + E.Message);
    end;
    Expecting := False;
    CheckProcessState;
    Flush(Output);
  end;
  DestroyWindow(HostWindow);
  if Failures = 0 then
    ExitCode := 0
  else
    ExitCode := 1;
end.
