<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Corvane</name>
    <message>
        <source>Copy Page URL</source>
        <translation>拷贝页面链接</translation>
    </message>
    <message>
        <source>Copy Page As Markdown</source>
        <translation>拷贝页面为 Markdown</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>安装更新</translation>
    </message>
    <message>
        <source>Copied Page URL</source>
        <translation>已拷贝页面链接</translation>
    </message>
    <message>
        <source>Copied Page As Markdown</source>
        <translation>已拷贝页面为 Markdown</translation>
    </message>
    <message>
        <source>Failed to Copy</source>
        <translation>拷贝失败</translation>
    </message>
    <message>
        <source>No supported browser is running.</source>
        <translation>没有正在运行的受支持浏览器。</translation>
    </message>
    <message>
        <source>Apple Script Command Installed</source>
        <translation>已安装 AppleScript 命令</translation>
    </message>
    <message>
        <source>Search Command Installed</source>
        <translation>已安装搜索命令</translation>
    </message>
    <message>
        <source>Installed Error</source>
        <translation>安装出错</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>总是</translation>
    </message>
    <message>
        <source>Only in Browsers</source>
        <translation>仅在浏览器中</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>从不</translation>
    </message>
    <message>
        <source>Version %@ (%@) is now available to update.</source>
        <translation>版本 %@ (%@) 现已可供更新。</translation>
    </message>
    <message>
        <source>Version %@ (%@)</source>
        <translation>版本 %@ (%@)</translation>
    </message>
    <message>
        <source>Search for commands…</source>
        <translation>搜索命令…</translation>
    </message>
    <message>
        <source>Search for tabs</source>
        <translation>搜索标签页</translation>
    </message>
    <message>
        <source>Current command: %@</source>
        <translation>当前命令：%@</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Search for Tabs</source>
        <translation>搜索标签页</translation>
    </message>
    <message>
        <source>Open Link in Safari</source>
        <translation>在 Safari 中打开链接</translation>
    </message>
    <message>
        <source>Open Link in Chrome</source>
        <translation>在 Chrome 中打开链接</translation>
    </message>
    <message>
        <source>The script is available for all apps.</source>
        <translation>该脚本适用于所有应用。</translation>
    </message>
    <message>
        <source>The script is only available when the frontmost app is a supported browser.</source>
        <translation>仅当最前面的应用是受支持的浏览器时，该脚本才可用。</translation>
    </message>
    <message>
        <source>Only available when the frontmost app is “%@”.</source>
        <translation>仅当最前面的应用是“%@”时可用。</translation>
    </message>
    <message>
        <source>Only available when the frontmost app is the selected one.</source>
        <translation>仅当最前面的应用是所选应用时可用。</translation>
    </message>
    <message>
        <source>Allow Access</source>
        <translation>允许访问</translation>
    </message>
    <message>
        <source>You haven’t allow access to the folder.</source>
        <translation>你尚未允许访问该文件夹。</translation>
    </message>
    <message>
        <source>Try again and do not change the folder panel’s path.</source>
        <translation>请重试，并且不要更改文件夹面板的路径。</translation>
    </message>
    <message>
        <source>Accent Color</source>
        <translation>强调色</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>文本颜色</translation>
    </message>
    <message>
        <source>Secondary Text Color</source>
        <translation>次要文本颜色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>靛蓝色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>棕色</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>蓝绿色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Mint</source>
        <translation>薄荷绿色</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>粉色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Acknowledgments</source>
        <translation>致谢</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>检查更新…</translation>
    </message>
    <message>
        <source>Quit Corvane</source>
        <translation>退出 Corvane</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>URL Schemes</source>
        <translation>URL 协议</translation>
    </message>
    <message>
        <source>Apple Script Commands</source>
        <translation>Apple Script 命令</translation>
    </message>
    <message>
        <source>More Apps by Us</source>
        <translation>我们的更多应用</translation>
    </message>
    <message>
        <source>Follow Us on X</source>
        <translation>在 X 上关注我们</translation>
    </message>
    <message>
        <source>Email Us</source>
        <translation>给我们发邮件</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>服务条款</translation>
    </message>
    <message>
        <source>Install Script Command?</source>
        <translation>安装脚本命令？</translation>
    </message>
    <message>
        <source>A script command from “%@” asks to be installed. Its script runs with your permissions: install it only when you trust it.</source>
        <translation>来自“%@”的脚本命令请求安装。它的脚本将以你的权限运行：仅在你信任它时才安装。</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>来源：</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Keyword:</source>
        <translation>关键词：</translation>
    </message>
    <message>
        <source>Availability:</source>
        <translation>可用范围：</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>回车</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>空格</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>退格</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Caps Lock</source>
        <translation>大写锁定</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Ctrl + Enter to copy and paste URL of history and bookmarks.</source>
        <translation>Ctrl + 回车 拷贝并粘贴历史记录和书签的链接。</translation>
    </message>
    <message>
        <source>Ctrl + Shift + Enter to copy and paste history and bookmarks as Markdown.</source>
        <translation>Ctrl + Shift + 回车 以 Markdown 格式拷贝并粘贴历史记录和书签。</translation>
        <source>The file “%@” is larger than %@ MB, more than any command file holds.</source>
        <translation>文件“%@”大于 %@ MB，超出任何命令文件的大小。</translation>
    </message>
    <message>
        <source>“%@” is not a regular file.</source>
        <translation>“%@”不是普通文件。</translation>
    </message>
    <message>
        <source>Install Search Command?</source>
        <translation>安装搜索命令？</translation>
    </message>
    <message>
        <source>A search command from “%@” asks to be installed. It sends what you type to the address of its template: install it only when you trust it.</source>
        <translation>来自“%@”的搜索命令请求安装。它会把你输入的内容发送到其模板中的地址：仅在你信任它时才安装。</translation>
    </message>
    <message>
        <source>Template:</source>
        <translation>模板：</translation>
    </message>
    <message>
        <source>Fallback search engine:</source>
        <translation>后备搜索引擎：</translation>
    </message>
    <message>
        <source>Yes: it receives any text you type that matches no command.</source>
        <translation>是：它会收到你输入的任何未匹配到命令的文本。</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>Corvane is up to date.</source>
        <translation>Corvane 已是最新版本。</translation>
    </message>
    <message>
        <source>Couldn’t check for updates: %@</source>
        <translation>无法检查更新：%@</translation>
    </message>
    <message>
        <source>%@ is already taken by another program.</source>
        <translation>%@ 已被其他程序占用。</translation>
    </message>
    <message>
        <source>%@ is not on this keyboard.</source>
        <translation>此键盘上没有 %@。</translation>
    </message>
    <message>
        <source>Global shortcuts are not available in this session.</source>
        <translation>当前会话不支持全局快捷键。</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>描述：</translation>
    </message>
    <message>
        <source>Takes input:</source>
        <translation>接受输入：</translation>
    </message>
    <message>
        <source>Action:</source>
        <translation>动作：</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Open Link</source>
        <translation>打开链接</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>拷贝</translation>
    </message>
    <message>
        <source>Too Many Commands to Install</source>
        <translation>待安装的命令过多</translation>
    </message>
    <message>
        <source>Answer the install dialog that is open first: this command was not shown and not installed.</source>
        <translation>请先答复已打开的安装对话框：此命令未显示，也未安装。</translation>
    </message>
    <message>
        <source>This happened %@ times.</source>
        <translation>此情况已发生 %@ 次。</translation>
    </message>
    <message>
        <source>Sends to:</source>
        <translation>发送到：</translation>
    </message>
    <message>
        <source>Command Not Saved</source>
        <translation>命令未保存</translation>
    </message>
    <message>
        <source>Not saved yet: %@. Your change is kept and saved with the next change that can be written.</source>
        <translation>尚未保存：%@。您的更改已保留，将随下一次能够写入的更改一起保存。</translation>
    </message>
    <message>
        <source>Not saved: %@</source>
        <translation>未保存：%@</translation>
    </message>
    <message>
        <source>The command list was not saved.</source>
        <translation>命令列表未保存。</translation>
    </message>
    <message>
        <source>Your change is not saved yet: %@</source>
        <translation>您的更改尚未保存：%@</translation>
    </message>
    <message>
        <source>License</source>
        <translation>许可证</translation>
    </message>
</context>
</TS>
